/*
 * Tests the window from its opening to the choice of a module, and how the list and the choice
 * follow modules that come and go. Tests attach simulated modules, call Start, pick an entry with
 * Choose and fire the timer by hand with Tick. A change on the bus reaches the window only when
 * DeliverNotices runs the event queue, so leaving that call out tests a window whose list is out
 * of date.
 */
#include <QFont>

#include "levelscope/levelscope_texts.h"
#include "levelscope/tests/levelscope_fixture.h"
#include "modulelink/accel_sample.h"
#include "platform/ui/cell_height_font.h"
#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/screenshot.h"

namespace tiltrix::levelscope {
namespace {

class LevelscopeStartTest : public LevelscopeTest {
protected:
    // Waiting: the start texts, no module opened, no timer, nothing read.
    void ExpectWaiting() {
        EXPECT_EQ(Shown(), (QStringList{kStartCountText, kStartCountText, kStartAngleText}));
        EXPECT_EQ(dialog->CurSel(kDeviceCombo), -1);
        EXPECT_FALSE(TimerRunning());
        EXPECT_EQ(host.OpenHandleCount(), 0u);
        EXPECT_TRUE(host.Wire().empty());
    }
    // Has neither the modules' vendor id nor their product id, so the list must leave it out.
    void AddForeignDevice(const std::u16string& serial) {
        host.AddModule({.vendorId = 0x1234, .productId = 0x5678, .serial = serial});
    }
};

TEST_F(LevelscopeStartTest, WithoutModulesTheListIsEmptyAndTheWindowWaits) {
    Start();
    EXPECT_EQ(dialog->windowTitle(), kCaption);
    EXPECT_TRUE(Listed().isEmpty());
    ExpectWaiting();
    for (int control : {kAbsXText, kAbsYText, kAngleText}) {
        const QFont font = dialog->Control(control)->font();
        EXPECT_EQ(font, ui::CellHeightFont(kReadingFontFace, kReadingFontCellHeight, QFont::Bold))
            << control;
        // Checked separately, since the comparison above would also pass if CellHeightFont itself
        // dropped the weight.
        EXPECT_TRUE(font.bold()) << control;
    }
}

TEST_F(LevelscopeStartTest, WithModulesListsTheTiltrixSerialsSortedAndWaits) {
    // TX300 is attached before TX100 so that the expected order can come only from sorting, not
    // from the order on the bus.
    AddQuietModule(u"TX300");
    AddForeignDevice(u"STICK");
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX1"});
    AddQuietModule(u"TX100");
    Start();
    EXPECT_EQ(Listed(), (QStringList{"TX100", "TX300"}));
    ExpectWaiting();
}

// Keyboards, mice and headsets come first in the list of HID interfaces.
TEST_F(LevelscopeStartTest, ModuleBehindManyOtherInterfacesIsListed) {
    // Sixteen devices with two interfaces each take the first 32 places, so a scan or list limited
    // to 32 entries would miss the module.
    for (const char16_t* serial :
         {u"KB1", u"KB2", u"KB3", u"KB4", u"MS1", u"MS2", u"MS3", u"MS4", u"HS1", u"HS2", u"HS3",
          u"HS4", u"PAD", u"PEN", u"CAM", u"MIC"}) {
        AddForeignDevice(serial);
    }
    AddQuietModule(u"TX999");  // its joystick interface is the thirty-third
    Start();
    EXPECT_EQ(Listed(), QStringList{"TX999"});
}

// The modules lie differently, so each reading shows which one is being read: 90.00 can only be
// TX2 and 0.00 only TX1. An open module holds two handles; a count of four after the second choice
// would mean that the first module was still open.
TEST_F(LevelscopeStartTest, ChoiceOpensTheModuleAndStartsTheTimer) {
    AddQuietModule(u"TX1").SetGravity({0, 0, 1});
    AddQuietModule(u"TX2").SetGravity({1, 0, 0});
    Start();

    Choose("TX2");
    EXPECT_EQ(dialog->chosenSerial(), u"TX2");
    ASSERT_TRUE(TimerRunning());
    EXPECT_EQ(timers.Period(TimerOwner(), kTiltTimerId), kTiltPeriodMs);
    EXPECT_EQ(host.OpenHandleCount(), 2u);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{"256", "0", "90.00 °"}));

    Choose("TX1");
    EXPECT_EQ(host.OpenHandleCount(), 2u) << "the first choice's handles are closed";
    EXPECT_TRUE(TimerRunning());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{"0", "0", "0.00 °"}));
}

// Neither a new Tiltrix module nor a Pointrix one may select an entry, open a handle or start the
// timer while the user has chosen nothing.
TEST_F(LevelscopeStartTest, NoticeBeforeAChoiceRebuildsTheListOnly) {
    AddQuietModule(u"TX2");
    Start();
    AddQuietModule(u"TX1");
    DeliverNotices();
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX1"});
    DeliverNotices();
    EXPECT_EQ(Listed(), (QStringList{"TX1", "TX2"}));
    ExpectWaiting();
}

// Starts each test with TX1 chosen and one reading shown: 0.5 g is 128 counts and 30.00 degrees.
// The module members are attached during construction, before SetUp calls Start, so the first
// listing already finds both. TX10 lies differently, so a reading taken from it by mistake would
// show.
class LevelscopeChosenTest : public LevelscopeStartTest {
protected:
    void SetUp() override {
        other.SetGravity({0, 1, 0});
        chosen.SetGravity({0.5, 0, 0.8});
        Start();
        Choose("TX1");
        ASSERT_TRUE(Tick());
    }

    // "TX1" begins "TX10" and sorts before it.
    sim::SimulatedModule other = AddQuietModule(u"TX10");
    sim::SimulatedModule chosen = AddQuietModule(u"TX1");
};

TEST_F(LevelscopeChosenTest, UnrelatedNoticeKeepsTheChoiceAndTheDisplay) {
    AddForeignDevice(u"STICK");
    DeliverNotices();
    EXPECT_EQ(Listed(), (QStringList{"TX1", "TX10"}));
    EXPECT_EQ(Selected(), "TX1");
    EXPECT_TRUE(TimerRunning());
    EXPECT_EQ(host.OpenHandleCount(), 2u);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{"128", "0", "30.00 °"}));
}

TEST_F(LevelscopeChosenTest, AnotherModuleLeavingKeepsTheChoice) {
    other.Unplug();
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList{"TX1"});
    EXPECT_EQ(Selected(), "TX1");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{"128", "0", "30.00 °"}));
}

// A search by prefix for "TX1" would settle on "TX10", the one entry left; only a comparison of
// the whole text leaves nothing selected.
TEST_F(LevelscopeChosenTest, ChosenModuleLeavingLeavesNothingSelected) {
    chosen.Unplug();
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList{"TX10"});
    EXPECT_EQ(dialog->CurSel(kDeviceCombo), -1) << "TX10 is another module";
}

// The list is older than the bus: the module went before its notice was handled.
TEST_F(LevelscopeChosenTest, ChoosingAModuleThatHasGoneKeepsNoEarlierHandle) {
    // No DeliverNotices here: the list must still offer TX10 when it is chosen.
    other.Unplug();
    Choose("TX10");
    // TX1's two handles must be closed even though no others take their place.
    EXPECT_EQ(host.OpenHandleCount(), 0u);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(), (QStringList{kNoReadingText, kNoReadingText, kNoReadingText}))
        << "not TX1's reading";
}

TEST_F(LevelscopeChosenTest, Screenshots) {
    const QString directory = QCoreApplication::applicationDirPath();
    dialog->show();
    chosen.SetGravity({128.0 / kCountsPerG, -128.0 / kCountsPerG, 0.7});
    ASSERT_TRUE(Tick());
    // Stops the test before a picture of the wrong state is saved.
    ASSERT_EQ(dialog->Text(kAngleText), "45.00 °");
    // Beside the test program, for a person to look at.
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/levelscope_main.png"));
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());

    chosen.SetGravity({200.0 / kCountsPerG, 200.0 / kCountsPerG, 0});
    ASSERT_TRUE(Tick());
    ASSERT_EQ(dialog->Text(kAngleText), kNoAngleText);
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/levelscope_no_angle.png"));
}

}  // namespace
}  // namespace tiltrix::levelscope
