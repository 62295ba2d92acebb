#pragma once

class QComboBox;

namespace tiltrix::ui {

// Picks the entry as a click in the drop-down list does: the entry becomes current, and the
// choice is reported even when that entry was already shown.
void ChooseComboEntry(QComboBox& combo, int index);

}  // namespace tiltrix::ui
