#pragma once

#include <QString>
#include <optional>

namespace tiltrix::ui {

class Dialog;

// The tools' save commands always append their extension to the name the user chose, so
// the file written is not the one the save dialog asked about replacing. This is the name
// with the extension; when that file exists, the user is asked first, and nothing comes
// back unless the answer is Yes.
std::optional<QString> ConfirmedSaveFileName(Dialog& dialog, const QString& chosen,
                                             const QString& extension);

// Whether saving to the name replaces something there. A symbolic link counts even when it
// points nowhere: saving replaces the link, so the user is asked about it.
bool NameIsTaken(const QString& fileName);

// The question asked before a save replaces what holds the name.
QString ReplaceQuestion(const QString& fileName);

}  // namespace tiltrix::ui
