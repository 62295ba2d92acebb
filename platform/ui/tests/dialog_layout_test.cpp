/*
 * Compares the pixel geometry of test dialogs with figures worked out separately from font
 * metrics, and covers the rounding, font choice, menu bar, window flags and screenshots that go
 * with it. ExpectedUnits is built from the font the dialog really has and turns a table row into
 * the rectangle its control should fill. The later tests need no such model and measure the window
 * directly.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QMenuBar>
#include <cmath>

#include "platform/ui/dialog_metrics.h"
#include "platform/ui/testing/screenshot.h"
#include "platform/ui/tests/test_dialog.h"

namespace tiltrix::ui {
namespace {

using namespace fixture;

// Dialog units worked out here from the font alone, the way the other platform defined them.
struct ExpectedUnits {
    explicit ExpectedUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const int alphabet = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // Average letter width over 52 letters, rounded by integer steps: an advance of 331 gives
        // 331 / 26 = 12, then (12 + 1) / 2 = 6.
        baseX = (alphabet / 26 + 1) / 2;
        baseY = metrics.height();
    }
    // Four horizontal units make one base width. With baseX 6, 7 units are 10.5 pixels and lround
    // takes them to 11.
    int X(int units) const { return static_cast<int>(std::lround(units * baseX / 4.0)); }
    int Y(int units) const { return static_cast<int>(std::lround(units * baseY / 8.0)); }
    QRect Rect(const ControlSpec& row) const {
        // Width and height are rounded on their own, not as the distance between rounded edges,
        // which can differ by a pixel.
        return {X(row.x), Y(row.y), X(row.width), Y(row.height)};
    }
    int baseX;
    int baseY;
};

// The result refers into spec, so the spec must outlive it. An unknown id throws, which fails the
// test.
const ControlSpec& Row(const DialogSpec& spec, int id) {
    for (const ControlSpec& row : spec.controls) {
        if (row.id == id) return row;
    }
    throw std::logic_error("no row");
}

struct FontCase {
    const char* face;
    int pointSize;
};

class DialogUnitsTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(DialogUnitsTest, ControlsAndClientAreaFollowTheFontMetrics) {
    TestServices services;
    const DialogSpec spec = TestDialogSpec(GetParam().face, GetParam().pointSize);
    TestDialog dialog(services, spec);
    // Taken from the dialog's own font, so the figures hold even if the face asked for was
    // replaced.
    const ExpectedUnits units(dialog.font());
    ASSERT_GT(units.baseX, 0);

    for (const int id : {int{kTitle}, int{kRange2g}, int{kSerialEdit}, int{kResultView},
                         int{kLogList}, int{kProgress}, int{kReadButton}}) {
        EXPECT_EQ(dialog.Control(id)->geometry(), units.Rect(Row(spec, id))) << "control " << id;
        EXPECT_EQ(dialog.DialogUnitsToPixels(Row(spec, id).x, Row(spec, id).y, Row(spec, id).width,
                                             Row(spec, id).height),
                  units.Rect(Row(spec, id)));
    }
    EXPECT_EQ(dialog.size(), QSize(units.X(spec.width), units.Y(spec.height)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog has a fixed size";

    // A combo's table height includes its dropped list; the closed box is one line.
    const QWidget* combo = dialog.Control(kModeList);
    const QRect comboRow = units.Rect(Row(spec, kModeList));
    EXPECT_EQ(combo->geometry().topLeft(), comboRow.topLeft());
    EXPECT_EQ(combo->width(), comboRow.width());
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    EXPECT_LT(combo->height(), comboRow.height());
}

// Two sizes of one face, plus a name expected to be missing, so that a substitute font is measured
// too.
INSTANTIATE_TEST_SUITE_P(Fonts, DialogUnitsTest,
                         ::testing::Values(FontCase{"MS Shell Dlg", 8},
                                           FontCase{"MS Shell Dlg", 12},
                                           FontCase{"No Such Face", 10}));

TEST(DialogUnitsTest, ALargerFontMakesALargerWindow) {
    TestServices services;
    TestDialog small(services, TestDialogSpec("MS Shell Dlg", 8));
    TestDialog large(services, TestDialogSpec("MS Shell Dlg", 12));
    EXPECT_GT(large.width(), small.width());
    EXPECT_GT(large.height(), small.height());
}

TEST(MulDivTest, RoundsHalvesAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    // 7 * 6 / 4 is 10.5 and becomes 11, and the negative twin -11; 5 * 13 / 8 is 8.125 and becomes
    // 8.
    for (const Case& c :
         {Case{7, 6, 4, 11}, Case{-7, 6, 4, -11}, Case{5, 13, 8, 8}, Case{3, 5, 4, 4},
          Case{-3, 5, 4, -4}, Case{1, 1, 4, 0}, Case{2, 1, 4, 1}, Case{-2, 1, 4, -1}}) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
    // The product is 6,000,000,000, too big for 32 bits, though the quotient fits.
    EXPECT_EQ(MulDiv(2000000, 3000, 4000), 1500000) << "the product may exceed an int";
    EXPECT_EQ(MulDiv(5, 3, 0), -1);
}

TEST(DialogFontTest, GenericAndMissingFacesBecomeTheSansSerifUiFont) {
    const QString uiFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty()) << "the machine has no fonts";
    struct Case {
        QString face;
        QString family;
    };
    // The lower-case entry shows that generic names match in any case; an installed face is kept
    // as asked.
    for (const Case& c : {Case{"MS Shell Dlg", uiFamily}, Case{"MS Sans Serif", uiFamily},
                          Case{"ms shell dlg 2", uiFamily}, Case{"No Such Face", uiFamily},
                          Case{"", uiFamily}, Case{installed, installed}}) {
        const QFont font = DialogFont(c.face, 9);
        EXPECT_EQ(font.family(), c.family) << c.face.toStdString();
        EXPECT_EQ(font.pointSize(), 9);
    }
}

TEST(DialogWindowTest, MenuBarAddsToTheWindowAndTheClientKeepsTheTableSize) {
    TestServices services;
    TestDialog dialog(services);
    const QWidget* client = dialog.Control(kTitle)->parentWidget();
    const QSize clientSize = client->size();
    // Measured before the menu exists, as the base for the shift checked at the end.
    const QPoint titleInWindow = dialog.Control(kTitle)->mapTo(&dialog, QPoint(0, 0));

    dialog.SetMenu(TestMenu());

    const auto* menuBar = dialog.findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_GT(menuBar->height(), 0);
    EXPECT_EQ(menuBar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(client->size(), clientSize);
    // The window grows by the bar's height alone, so the controls move down by that much and keep
    // their places in the client.
    EXPECT_EQ(dialog.size(), QSize(clientSize.width(), clientSize.height() + menuBar->height()));
    EXPECT_EQ(dialog.Control(kTitle)->mapTo(&dialog, QPoint(0, 0)),
              titleInWindow + QPoint(0, menuBar->height()));
}

TEST(DialogWindowTest, CaptionAndWindowButtonsFollowTheWindowStyle) {
    struct Case {
        unsigned style;
        bool minimise;
        bool close;
    };
    TestServices services;
    // The minimise button needs its own bit on top of the system menu; kWindowNone leaves neither
    // button.
    for (const Case& c : {Case{kSystemMenu | kMinimizeBox, true, true},
                          Case{kSystemMenu, false, true}, Case{kWindowNone, false, false}}) {
        DialogSpec spec = TestDialogSpec();
        spec.windowStyle = c.style;
        TestDialog dialog(services, spec);
        EXPECT_EQ(dialog.windowTitle(), kTestCaption);
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise) << c.style;
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close) << c.style;
    }
}

TEST(ScreenshotTest, SavesTheDialogAsAPictureOfItsSize) {
    TestServices services;
    TestDialog dialog(services);
    dialog.SetMenu(TestMenu());
    const QString path = QStringLiteral(TILTRIX_UI_TEST_OUTPUT_DIR "/ui_test_dialog.png");
    // A picture left from an earlier run would otherwise pass for a new one.
    QFile::remove(path);

    ASSERT_TRUE(SaveScreenshot(dialog, path));

    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    // grab() works in device pixels, so at a ratio of 2 the picture is twice the dialog's size
    // each way.
    EXPECT_EQ(picture.size(), dialog.size() * dialog.devicePixelRatio());
}

}  // namespace
}  // namespace tiltrix::ui
