/*
 * Checks the widgets a dialog builds from its control table: their Qt types, start states,
 * drawing, ranges and errors. Tests act through the dialog's id-based calls and then look at the
 * widget behind an id with As, or at its pixels after grab(). The dialog is shown in just the test
 * that clicks with the mouse; the rest work on a window that was never shown.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest/QTest>

#include "platform/ui/pictures.h"
#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/read_text.h"
#include "platform/ui/tests/test_dialog.h"

namespace tiltrix::ui {
namespace {

using namespace fixture;

class DialogControlsTest : public ::testing::Test {
protected:
    template <typename W>
    W* As(int id) {
        // qobject_cast gives null both for a missing id and for another widget type, and either is
        // recorded as a failure with the id.
        auto* widget = qobject_cast<W*>(dialog.Control(id));
        EXPECT_NE(widget, nullptr) << "control " << id;
        return widget;
    }

    TestServices services;
    TestDialog dialog{services};
};

TEST_F(DialogControlsTest, TextsWiderThanTheirControlAreFound) {
    // Nothing is clipped at the start, so the one entry below comes from the text set next.
    EXPECT_EQ(ClippedTexts(dialog), QStringList());
    dialog.SetText(kTitle, QString(200, QLatin1Char('W')));
    const QStringList clipped = ClippedTexts(dialog);
    ASSERT_EQ(clipped.size(), 1);
    EXPECT_TRUE(clipped.front().startsWith(QString(200, QLatin1Char('W')) + ": "));
}

// Status texts carry names others chose, such as a session holder's process name.
TEST_F(DialogControlsTest, StaticTextsShowMarkupAsItIs) {
    // Qt labels guess at markup by default; one doing so here would read as "in use by x".
    dialog.SetText(kTitle, "in use by <b>x</b>");
    EXPECT_EQ(ReadText(*As<QLabel>(kTitle)), "in use by <b>x</b>");
}

TEST_F(DialogControlsTest, FramesAreThinBlackRectangles) {
    QFrame* frame = nullptr;
    for (auto* candidate : dialog.findChildren<QFrame*>()) {
        // QLabel and other widgets derive from QFrame and are found too; comparing the exact class
        // leaves them out.
        if (candidate->metaObject() == &QFrame::staticMetaObject &&
            candidate->frameShape() == QFrame::Box) {
            frame = candidate;
        }
    }
    ASSERT_NE(frame, nullptr);
    const QImage drawn = frame->grab().toImage();
    // Keeps the middle column and the second pixel apart from the edges sampled below.
    ASSERT_GT(drawn.width(), 4);
    const int middle = drawn.height() / 2;
    EXPECT_EQ(drawn.pixelColor(0, middle), QColor(Qt::black));
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 1, middle), QColor(Qt::black));
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 0), QColor(Qt::black));
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() - 1), QColor(Qt::black));
    EXPECT_NE(drawn.pixelColor(1, middle), QColor(Qt::black)) << "one pixel wide";
}

TEST_F(DialogControlsTest, EveryKindIsBuiltFromItsRow) {
    EXPECT_EQ(As<QLabel>(kTitle)->text(), "Module status");
    EXPECT_TRUE(As<QLabel>(kTitle)->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_EQ(As<QGroupBox>(kRangeBox)->title(), "Range");
    EXPECT_EQ(As<QRadioButton>(kRange4g)->text(), "4 g");
    EXPECT_EQ(As<QCheckBox>(kEnableCheck)->text(), "Enable");
    EXPECT_TRUE(As<QPushButton>(kHoldButton)->isCheckable()) << "a push-like check box";
    EXPECT_TRUE(As<QLineEdit>(kStatusEdit)->isReadOnly());
    EXPECT_EQ(dialog.Text(kStatusEdit), "idle");
    EXPECT_FALSE(As<QLineEdit>(kSerialEdit)->isReadOnly());
    EXPECT_FALSE(As<QComboBox>(kModeList)->isEditable());
    EXPECT_TRUE(As<QComboBox>(kNameCombo)->isEditable());
    EXPECT_EQ(dialog.ItemCount(kNameCombo), 2);
    EXPECT_NE(As<QTableWidget>(kResultView), nullptr);
    EXPECT_NE(As<QListWidget>(kLogList), nullptr);
    EXPECT_NE(As<QProgressBar>(kProgress), nullptr);
    EXPECT_NE(As<QSpinBox>(kRepeat), nullptr);
    EXPECT_NE(As<QLabel>(kLampPicture), nullptr);
    EXPECT_EQ(dialog.Text(kReadButton), "&Read");

    EXPECT_FALSE(dialog.IsEnabled(kWriteButton)) << "disabled at start";
    EXPECT_TRUE(dialog.IsEnabled(kReadButton));
    // isHidden tells the control's own state; isVisible would be false for all children here, as
    // the dialog is not shown.
    EXPECT_TRUE(dialog.Control(kSecretButton)->isHidden()) << "hidden at start";
    EXPECT_FALSE(dialog.Control(kReadButton)->isHidden());
    EXPECT_TRUE(As<QPushButton>(kIdOk)->isDefault());
    EXPECT_FALSE(As<QPushButton>(kReadButton)->isDefault());
    EXPECT_FALSE(As<QPushButton>(kReadButton)->autoDefault())
        << "Enter must not press whichever button has the focus";
    EXPECT_EQ(dialog.Control(kSerialEdit)->focusPolicy(), Qt::StrongFocus) << "a tab stop";
    EXPECT_EQ(dialog.Control(kStatusEdit)->focusPolicy(), Qt::ClickFocus) << "no tab stop";

    dialog.Show(kSecretButton, true);
    dialog.Enable(kWriteButton, true);
    EXPECT_FALSE(dialog.Control(kSecretButton)->isHidden());
    EXPECT_TRUE(dialog.IsEnabled(kWriteButton));
}

TEST_F(DialogControlsTest, UpperCaseEditTurnsTypedLettersToCapitals) {
    QTest::keyClicks(dialog.Control(kSerialEdit), "tx0a1");
    QTest::keyClicks(dialog.Control(kCountEdit), "ab");
    EXPECT_EQ(dialog.Text(kSerialEdit), "TX0A1");
    EXPECT_EQ(dialog.Text(kCountEdit), "ab") << "an edit without the style keeps the case";
}

TEST_F(DialogControlsTest, RadioGroupsStaySeparate) {
    dialog.show();
    dialog.SetCheck(kRange4g, 1);
    dialog.SetCheck(kBandwidthHigh, 1);

    QTest::mouseClick(dialog.Control(kRange8g), Qt::LeftButton);

    EXPECT_EQ(dialog.Check(kRange4g), 0) << "the user's choice clears its own group";
    EXPECT_EQ(dialog.Check(kRange8g), 1);
    EXPECT_EQ(dialog.Check(kBandwidthHigh), 1) << "and leaves the other group alone";

    // Qt refuses to uncheck the checked button of an exclusive group, so SetCheck has to get this
    // done by other means.
    dialog.SetCheck(kRange8g, 0);
    EXPECT_EQ(dialog.Check(kRange8g), 0) << "a group can be left with nothing checked";
}

TEST_F(DialogControlsTest, CheckBoxesKeepTheirState) {
    // The second is a push button acting as a check box, so two widget types go through the same
    // calls.
    for (const int id : {int{kEnableCheck}, int{kHoldButton}}) {
        dialog.SetCheck(id, 1);
        EXPECT_EQ(dialog.Check(id), 1);
        dialog.SetCheck(id, 0);
        EXPECT_EQ(dialog.Check(id), 0);
    }
}

TEST_F(DialogControlsTest, StaticTextIsDrawnInTheColourTheDialogGives) {
    // Read before any change, to compare with once the colour is taken away.
    const QColor standard = dialog.TextColor(kTitle);
    const QColor red(200, 0, 0);

    dialog.titleColour = red;
    // Assigning the member tells the control nothing, so Redraw has it pick up the new colour.
    dialog.Redraw(kTitle);
    EXPECT_EQ(dialog.TextColor(kTitle), red);

    // The colour is really the one on screen: the drawn label has red pixels.
    const QImage drawn = dialog.Control(kTitle)->grab().toImage();
    bool redSeen = false;
    for (int y = 0; y < drawn.height() && !redSeen; ++y) {
        for (int x = 0; x < drawn.width() && !redSeen; ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            // Smoothed letter edges blend red with the background, so the limits leave room round
            // (200, 0, 0) instead of asking for that exact value.
            redSeen = pixel.red() > 150 && pixel.green() < 60 && pixel.blue() < 60;
        }
    }
    EXPECT_TRUE(redSeen);

    dialog.titleColour.reset();
    // Setting a text has to renew the colour too; no Redraw is called here.
    dialog.SetText(kTitle, "Module ready");
    EXPECT_EQ(dialog.TextColor(kTitle), standard);
}

TEST_F(DialogControlsTest, PicturesShowAtTheirOwnSize) {
    dialog.SetPicture(kLampPicture, LitLampPicture());
    // The picture decides the size: 12 by 12 pixels, whatever the table row gives.
    EXPECT_EQ(dialog.Control(kLampPicture)->size(), QSize(12, 12));
    EXPECT_EQ(dialog.Picture(kLampPicture).toImage(), LitLampPicture().toImage());

    dialog.SetPicture(kReadButton, UnlitLampPicture());
    EXPECT_EQ(dialog.Picture(kReadButton).size(), QSize(12, 12));
    EXPECT_TRUE(dialog.Text(kReadButton).isEmpty()) << "a picture button shows the picture alone";
}

TEST_F(DialogControlsTest, ProgressBarAndUpDownKeepInRange) {
    dialog.SetRange(kProgress, 0, 10);
    dialog.SetPosition(kProgress, 4);
    EXPECT_EQ(dialog.Position(kProgress), 4);
    // Past the upper end the position stops at the limit: 15 becomes 10.
    dialog.SetPosition(kProgress, 15);
    EXPECT_EQ(dialog.Position(kProgress), 10);

    // The limits come in reverse, 5 before 1, and still mean 1 to 5: 3 is kept and 9 becomes 5.
    dialog.SetRange(kRepeat, 5, 1);
    dialog.SetPosition(kRepeat, 3);
    EXPECT_EQ(dialog.Position(kRepeat), 3);
    dialog.SetPosition(kRepeat, 9);
    EXPECT_EQ(dialog.Position(kRepeat), 5);
}

TEST_F(DialogControlsTest, AMissingOrWrongControlIsAProgrammingError) {
    // Looking up an unknown id is allowed and gives null or false. Acting on one throws, as does a
    // call that does not fit the control's kind, such as adding a string to an edit.
    EXPECT_EQ(dialog.Control(999), nullptr);
    EXPECT_FALSE(dialog.HasControl(999));
    EXPECT_TRUE(dialog.HasControl(kSerialEdit));
    EXPECT_THROW(dialog.SetText(999, "x"), std::logic_error);
    EXPECT_THROW(dialog.AddString(kSerialEdit, "x"), std::logic_error);
    EXPECT_THROW(dialog.InsertRow(kLogList, 0, "x"), std::logic_error);
    EXPECT_THROW(dialog.Check(kSerialEdit), std::logic_error);
}

}  // namespace
}  // namespace tiltrix::ui
