/*
 * Works out the name a save will write and asks before it replaces something.
 */
#include "platform/ui/save_file_name.h"

#include <QFileInfo>

#include "platform/ui/dialog.h"

namespace tiltrix::ui {
namespace {

const QString kReplaceQuestion = QStringLiteral("%1 already exists.\nDo you want to replace it?");

}  // namespace

std::optional<QString> ConfirmedSaveFileName(Dialog& dialog, const QString& chosen,
                                             const QString& extension) {
    const QString fileName = chosen + extension;
    // The question appears only for a taken name, and it concerns the joined name: "a" with ".cfg"
    // is checked as "a.cfg".
    if (NameIsTaken(fileName) &&
        dialog.MessageBox(ReplaceQuestion(fileName), dialog.windowTitle(), MessageButtons::YesNo,
                          MessageIcon::Warning) != PromptAnswer::Yes) {
        return std::nullopt;
    }
    return fileName;
}

bool NameIsTaken(const QString& fileName) {
    const QFileInfo info(fileName);
    // exists() follows links and is false for one whose target is missing, hence the second test.
    return info.exists() || info.isSymLink();
}

QString ReplaceQuestion(const QString& fileName) {
    return kReplaceQuestion.arg(fileName);
}

}  // namespace tiltrix::ui
