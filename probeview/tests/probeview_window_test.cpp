/*
 * Checks the look of the window: its title, fonts, column widths and whether every text fits its
 * control. The first test needs no module, as labels and columns are there from the start. The
 * second walks one dialog through three states, before a choice, with values shown and after the
 * module is unplugged, and saves a picture of each.
 */
#include <QFontMetrics>
#include <QTableWidget>

#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/screenshot.h"
#include "probeview/tests/probeview_fixture.h"

namespace tiltrix::probeview {
namespace {

using ProbeviewWindowTest = ProbeviewTest;

TEST_F(ProbeviewWindowTest, OpensWithItsTextsLargeFontAndColumns) {
    Start();
    EXPECT_EQ(dialog->windowTitle(), "Probeview");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(dialog->Text(kRangeLabel), "Range:");
    EXPECT_EQ(dialog->Text(kBandwidthLabel), "Bandwidth:");
    // The longest text each large control gets fits it.
    const std::pair<int, QString> largeTexts[] = {{kRangeLabel, "Range:"},
                                                  {kRangeText, "+/- 8G"},
                                                  {kBandwidthLabel, "Bandwidth:"},
                                                  {kBandwidthText, "1500 Hz"}};
    // Measured with each control's own font, so a change of font, size or control width that would
    // cut off the longest text fails here.
    for (const auto& [control, text] : largeTexts) {
        const QWidget& widget = *dialog->Control(control);
        EXPECT_EQ(widget.font().family(), "Arial") << control;
        EXPECT_EQ(widget.font().weight(), QFont::Normal) << control;
        EXPECT_LE(QFontMetrics(widget.font()).horizontalAdvance(text), widget.width()) << control;
    }
    // The large font belongs to the labels and values alone; the combo keeps another one.
    EXPECT_NE(dialog->Control(kDeviceCombo)->font().family(), "Arial");

    const auto& list = *qobject_cast<QTableWidget*>(dialog->Control(kAxisList));
    // The loop below reads a header item for each of the three columns, so a wrong count must end
    // the test first.
    ASSERT_EQ(list.columnCount(), 3);
    const QString titles[] = {"Axis", "Offset", "Gain"};
    const int widths[] = {60, 50, 50};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(list.horizontalHeaderItem(column)->text(), titles[column]);
        EXPECT_EQ(list.columnWidth(column), widths[column]);
    }
}

TEST_F(ProbeviewWindowTest, Screenshots) {
    auto module = host.AddModule({.serial = u"TX004711"});
    host.AddModule({.serial = u"TX000815"});
    // Shows as +/- 4G and 375 Hz, with X at offset 0x3FF and gain 0x005, and Y at 0x001 and 0x000.
    module.SetRegister(0x14, 0x0C);
    module.SetRegister(0x16, 0xC5);
    module.SetRegister(0x1A, 0xFF);
    module.SetRegister(0x17, 0x40);
    module.SetRegister(0x1B, 0x00);
    Start();
    dialog->show();
    // Beside the test program, for a person to look at.
    const QString directory = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/probeview_start.png"));
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());

    Choose("TX004711");
    // Without the three rows the picture would not show a finished reading, so the test stops
    // before saving it.
    ASSERT_EQ(dialog->RowCount(kAxisList), 3);
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/probeview_main.png"));
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());

    module.Unplug();
    DeliverNotices();
    // The third picture is about the status text, which appears once the notice of the unplugging
    // has been delivered.
    ASSERT_FALSE(dialog->Text(kStatusText).isEmpty());
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/probeview_gone.png"));
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());
}

}  // namespace
}  // namespace tiltrix::probeview
