/*
 * Checks the window from its start to its end: which module it finds, what it shows about it, how
 * it follows device changes and how it lets the module go. Plugging and pulling take effect only
 * when the test delivers the queued notices, and values are read only when it fires the timer. The
 * fixtures build on one another: the base one checks the states with and without a module, the
 * next adds a module that has been read once, and the last ends that session by each of the two
 * ways out.
 */
#include <QFont>

#include "inclino/inclino_tables.h"
#include "inclino/inclino_texts.h"
#include "inclino/orientation_pictures.h"
#include "inclino/tests/inclino_fixture.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "platform/ui/cell_height_font.h"

namespace tiltrix::inclino {
namespace {

// In the order Shown() returns them: count, angle and slope for X, the same for Y, then the Z
// count.
const QStringList kStartTexts{kStartCountText, kStartAngleText, kStartSlopeText, kStartCountText,
                              kStartAngleText, kStartSlopeText, kStartCountText};
const QStringList kNoModuleLines{kNoDeviceText, kNoSerialText};

class InclinoStartTest : public InclinoTest {
protected:
    // These go together: without a module there are no device lines, no ticks and no handle left
    // open. The value texts are left out, since they differ between a fresh start and a pulled
    // module.
    void ExpectNoModule() {
        EXPECT_EQ(DeviceLines(), kNoModuleLines);
        EXPECT_EQ(dialog->TextColor(kDeviceText), kNoDeviceColour);
        EXPECT_FALSE(TimerRunning());
        EXPECT_EQ(host.OpenHandleCount(), 0u);
    }
    void ExpectModule(const QString& family, const QString& serial) {
        EXPECT_EQ(DeviceLines(), (QStringList{family, serial}));
        EXPECT_EQ(dialog->TextColor(kDeviceText), kDeviceFoundColour);
        // An ASSERT, because the period below means something only for a running timer.
        ASSERT_TRUE(TimerRunning());
        EXPECT_EQ(timers.Period(TimerOwner(), kTiltTimerId), kTiltPeriod);
    }
};

TEST_F(InclinoStartTest, WithoutAModuleTheWindowShowsItsStartTextsAndWaits) {
    Start();
    EXPECT_EQ(dialog->windowTitle(), "Inclino");
    ExpectNoModule();
    EXPECT_EQ(Shown(), kStartTexts);
    // The picture starts as face up although nothing has been read yet.
    EXPECT_EQ(Orientation(), FaceUpPicture().toImage());
    EXPECT_TRUE(host.Wire().empty());
}

// The letters, counts and angles are large; the slopes keep the dialog's font.
TEST_F(InclinoStartTest, LargeFontOnLettersCountsAndAnglesOnly) {
    Start();
    const QFont large = ui::CellHeightFont(kReadingFontFace, kReadingFontCellHeight);
    for (int id : {kXLabel, kYLabel, kZLabel, kXCountText, kYCountText, kZCountText, kXAngleText,
                   kYAngleText}) {
        EXPECT_EQ(dialog->Control(id)->font(), large) << id;
    }
    for (int id : {kXSlopeText, kYSlopeText}) {
        EXPECT_EQ(dialog->Control(id)->font(), dialog->font()) << id;
    }
}

TEST_F(InclinoStartTest, MenuKeepsItsOwnSpellingAndEveryCommandIsAvailable) {
    const ui::MenuSpec menu = MainMenuSpec();
    // Stops the test before menu[1] is used on a shorter menu.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[1].text, "Funcions");
    Start();
    // No module is attached here, so the commands must not depend on one.
    for (int command : {kSaveConfigCommand, kLoadConfigCommand, kExitCommand, kLimitsCommand}) {
        EXPECT_TRUE(dialog->IsMenuItemEnabled(command)) << command;
    }
}

struct FamilyCase {
    const char* name;
    std::uint16_t productId;
    const char* family;
};

class InclinoFamilyTest : public InclinoStartTest,
                          public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(InclinoFamilyTest, ModuleFoundShowsFamilyAndSerialAndStartsTheTimer) {
    AddQuietModule(u"M42", GetParam().productId);
    Start();
    ExpectModule(GetParam().family, "M42");
    // One module costs two open handles; the later tests count on the same number.
    EXPECT_EQ(host.OpenHandleCount(), 2u);
    EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty())
        << "nothing is read before the first tick";
}

INSTANTIATE_TEST_SUITE_P(Families, InclinoFamilyTest,
                         ::testing::Values(FamilyCase{"Tiltrix", kTiltrixProductId, "Tiltrix"},
                                           FamilyCase{"Pointrix", kPointrixProductId, "Pointrix"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(InclinoStartTest, ForeignDeviceOfTheSameVendorIsPassedOver) {
    // The vendor id is left at its default, so only the product id, which is neither family's,
    // sets it apart.
    host.AddModule({.productId = 0x7777, .serial = u"OTHER"});
    Start();
    ExpectNoModule();
}

// The first module's interfaces come first; its family and serial are shown and it is the
// one read, whatever comes after it.
TEST_F(InclinoStartTest, WithTwoModulesTheFirstIsShownAndRead) {
    // The two positions differ so that the texts tell which module was read: 0.5 g is 128 counts
    // of 256, so 30.00 °, and 0.8 g is 204.8 counts, shown as 205. The second module would give
    // 0.00 ° and -256.
    AddQuietModule(u"PX1", kPointrixProductId).SetGravity({0.5, 0, 0.8});
    AddQuietModule(u"TX2").SetGravity({0, 0, -1});
    Start();
    ExpectModule("Pointrix", "PX1");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kXAngleText), "30.00 °");
    EXPECT_EQ(dialog->Text(kZCountText), "205");
}

class InclinoHeldTest : public InclinoStartTest {
protected:
    // The member below is constructed before SetUp() runs, so the module is already on the bus
    // when the window starts. The tick replaces the start texts with real readings.
    void SetUp() override {
        module.SetGravity({0.5, 0, 0.8});
        Start();
        ASSERT_TRUE(Tick());
        shownBefore = Shown();
    }
    sim::SimulatedModule module = AddQuietModule(u"TX1");
    QStringList shownBefore;
};

TEST_F(InclinoHeldTest, NoticeOfAnotherDeviceFindsTheSameModuleAgain) {
    // A device of another vendor still causes a notice, on which the window searches again. Two
    // handles afterwards, not four, show that the first pair was closed.
    host.AddModule({.vendorId = 0x1234, .productId = 0x5678, .serial = u"STICK"});
    DeliverNotices();
    ExpectModule("Tiltrix", "TX1");
    EXPECT_EQ(host.OpenHandleCount(), 2u) << "the old handles are closed";
    // A changed position proves that the reopened module is really being read, as the old texts
    // would otherwise look right.
    module.SetGravity({0, 0, -1});
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kZCountText), "-256");
}

// While it is gone the values keep their last texts; only the device lines change.
TEST_F(InclinoHeldTest, ModulePulledAndPluggedBack) {
    module.Unplug();
    DeliverNotices();
    ExpectNoModule();
    EXPECT_EQ(Shown(), shownBefore);

    // Set while the module is away, so the new reading can only come from after its return: -0.25
    // g is -64 counts, and the arcsine of -0.25 is -14.48 °.
    module.SetGravity({0, -0.25, 0.9});
    module.Plug();
    DeliverNotices();
    ExpectModule("Tiltrix", "TX1");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kYAngleText), "-14.48 °");
}

struct EndCase {
    const char* name;
    // A pointer to member, so that both ways of ending run through the same checks.
    void (CInclinoDlg::*end)();
};

class InclinoEndTest : public InclinoHeldTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(InclinoEndTest, EndsTheSpecialModeAndReleasesTheModule) {
    // Drops the six reads of the tick in SetUp, so that the end report is the only request left to
    // count.
    host.ClearWire();
    ((*dialog).*GetParam().end)();
    ASSERT_EQ(Requests(module).size(), 1u);
    const std::vector<std::uint8_t> end = Requests(module).front();
    ASSERT_GE(end.size(), 4u);
    // Only the first four bytes are compared; the test says nothing about the rest of the report.
    EXPECT_EQ(std::vector<std::uint8_t>(end.begin(), end.begin() + 4),
              (std::vector<std::uint8_t>{0x00, kCmdEndSpecialMode, 0x00, 0x00}));
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

// The end report's answer is not read in this form, but the module is not let go before
// it came, lest the next program take it for its own: a silent module holds up the end by
// one answer time limit.
TEST_P(InclinoEndTest, SilentModuleEndsWithinOneAnswerTimeLimit) {
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    clock.ClearWaits();
    ((*dialog).*GetParam().end)();
    // Exactly one wait: the end report is neither repeated nor waited for twice, and the handles
    // are closed although no answer came.
    ASSERT_EQ(clock.Waits().size(), 1u);
    EXPECT_EQ(clock.Waits()[0].length, kRegisterAnswerTimeout);
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, InclinoEndTest,
                         ::testing::Values(EndCase{"Close", &CInclinoDlg::OnClose},
                                           EndCase{"Exit", &CInclinoDlg::OnExit}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(InclinoStartTest, EndWithoutAModuleSendsNothing) {
    Start();
    dialog->OnExit();
    EXPECT_TRUE(host.Wire().empty());
}

}  // namespace
}  // namespace tiltrix::inclino
