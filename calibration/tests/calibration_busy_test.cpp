// The module's session for as long as the window holds the module: a module in use by
// another program is found and named, but neither set up nor read until it is free, and
// nobody else gets the module while the window holds it.
#include <unistd.h>

#include "calibration/calibration_texts.h"
#include "calibration/tests/calibration_fixture.h"
#include "modulelink/session_claim.h"
#include "platform/ui/testing/module_in_use.h"

namespace tiltrix::calibration {
namespace {

const QString kInUseText = QStringLiteral("Module TX000001 is in use by regwright (process 4711)");
const QStringList kNoReading{kNoReadingText, kNoReadingText, kNoReadingText};

class CalibrationBusyTest : public CalibrationTest {
protected:
    // The window as the other program leaves it when it started first.
    void StartBusy() {
        ASSERT_EQ(other.Claim().status, hid::SessionStatus::Held);
        Start();
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, kInUseText);
        prompts.Clear();
    }
    hid::SessionClaim OthersTry() { return other.Claim(); }
    const hid::SessionHolder ourselves{kProgramName, static_cast<std::int64_t>(::getpid())};

    sim::SimulatedModule module = AddQuietModule();
    ui::OtherProgram other{host, module, {"regwright", 4711}};
};

TEST_F(CalibrationBusyTest, AModuleInUseIsNamedButNeitherSetUpNorRead) {
    const std::uint8_t rangeBefore = module.Register(0x14);
    StartBusy();
    EXPECT_EQ(dialog->Text(kFamilyText), "Tiltrix");
    EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(AccTexts(), kNoReading);
    EXPECT_EQ(dialog->RowCount(kOffsetList), 0);
    EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty());
    EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait) << "a tick does not wait for it";
    EXPECT_TRUE(prompts.messages().empty()) << "a tick does not tell it again";

    dialog->show();
    dialog->close();
    EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty()) << "nothing to give back";
    EXPECT_EQ(module.Register(0x14), rangeBefore);
}

TEST_F(CalibrationBusyTest, ZeroAndManualGainSayWhoHasTheModuleAndWriteNothing) {
    StartBusy();
    const std::vector<std::uint8_t> cellsBefore = CalibrationCells(module);
    for (const int command : {kZeroButton, kManualGainCommand}) {
        SCOPED_TRACE(command);
        ClearTraffic();
        dialog->TriggerCommand(command);
        ASSERT_EQ(prompts.messages().size(), 1u) << "no warning and no gain dialog first";
        EXPECT_EQ(prompts.messages()[0].text, kInUseText);
        EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait);
        EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty());
        prompts.Clear();
    }
    EXPECT_EQ(CalibrationCells(module), cellsBefore);
    EXPECT_TRUE(TimerRunning());
}

TEST_F(CalibrationBusyTest, TheNextTickTakesTheModuleOnceItIsFree) {
    StartBusy();
    other.Release();
    ClearTraffic();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(module.Register(0x14), 0xC1) << "set up for calibration";
    EXPECT_EQ(dialog->RowCount(kOffsetList), 3);
    EXPECT_NE(AccTexts(), kNoReading);
    EXPECT_EQ(OthersTry().holder, ourselves);
}

// The other program's answers were queued on the window's handle while it waited; the
// first tick takes none of them for its own, so the window keeps the module's 0x14 and
// gives it back at close.
TEST_F(CalibrationBusyTest, TheOtherProgramsAnswersAreNotTakenForTheWindowsOwn) {
    const std::uint8_t rangeBefore = module.Register(0x14);
    StartBusy();
    for (int tick = 0; tick < 3; ++tick) {
        for (std::uint8_t data = 0x02; data <= 0x07; ++data) {
            ASSERT_TRUE(other.AskForRegister(data));
        }
    }
    other.Release();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(module.Register(0x14), 0xC1) << "set up for calibration";
    dialog->show();
    dialog->close();
    EXPECT_EQ(module.Register(0x14), rangeBefore);
}

TEST_F(CalibrationBusyTest, TheWindowKeepsTheModuleFromItsStartToItsClose) {
    Start();
    EXPECT_TRUE(prompts.messages().empty());
    const auto held = OthersTry();
    EXPECT_EQ(held.status, hid::SessionStatus::Busy);
    EXPECT_EQ(held.holder, ourselves);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(OthersTry().status, hid::SessionStatus::Busy);
    dialog->show();
    dialog->close();
    EXPECT_EQ(OthersTry().status, hid::SessionStatus::Held);
}

// Pulled, the module's session goes with it; whoever comes first when it is back has it.
TEST_F(CalibrationBusyTest, APulledModuleIsFreeForWhoeverComesFirst) {
    Start();
    module.Unplug();
    DeliverNotices();
    module.Plug();
    ui::OtherProgram first{host, module, {"regwright", 4711}};
    ASSERT_EQ(first.Claim().status, hid::SessionStatus::Held);
    DeliverNotices();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kInUseText);
}

}  // namespace
}  // namespace tiltrix::calibration
