#pragma once

#include <QStringList>

class QComboBox;

namespace tiltrix::ui {

class Dialog;

// Picks the entry as a click in the drop-down list does: the entry becomes current, and the
// choice is reported even when that entry was already shown.
void ChooseComboEntry(QComboBox& combo, int index);
// The same for the entry that reads exactly `text`; a test failure when no entry does.
void ChooseComboText(QComboBox& combo, const QString& text);

// Every entry of a list or combo control, in order.
QStringList ItemTexts(const Dialog& dialog, int id);

}  // namespace tiltrix::ui
