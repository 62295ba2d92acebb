/*
 * Acts on combo boxes as a user would and reads back item lists, for tests.
 */
#include "platform/ui/testing/user_choice.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/ui/dialog.h"

namespace tiltrix::ui {

void ChooseComboEntry(QComboBox& combo, int index) {
    combo.setCurrentIndex(index);
    // Qt emits activated for user choices, not from setCurrentIndex, so it is sent by hand.
    emit combo.activated(index);
}

void ChooseComboText(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A miss leaves just this function; the calling test carries on with its combo unchanged.
    ASSERT_GE(index, 0) << text.toStdString() << " is not listed";
    ChooseComboEntry(combo, index);
}

QStringList ItemTexts(const Dialog& dialog, int id) {
    QStringList items;
    for (int index = 0; index < dialog.ItemCount(id); ++index) {
        items.append(dialog.ItemText(id, index));
    }
    return items;
}

}  // namespace tiltrix::ui
