#include "platform/ui/testing/user_choice.h"

#include <QComboBox>

namespace tiltrix::ui {

void ChooseComboEntry(QComboBox& combo, int index) {
    combo.setCurrentIndex(index);
    emit combo.activated(index);
}

}  // namespace tiltrix::ui
