// A module that another program drives: every command waits the short while, says who has
// the module where it would say that the module does not answer, and sends it nothing.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "modulelink/session_claim.h"
#include "platform/ui/testing/module_in_use.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "regwright/tests/regwright_fixture.h"

namespace tiltrix::regwright {
namespace {

// The name and process number must be those that ui::OtherProgram claims the module with, because
// the status line is compared with this text as a whole.
const QString kInUseText =
    QStringLiteral("Module TX000001 is in use by calibration (process 4711)");

class RegwrightBusyTest : public RegwrightTest {
protected:
    void SetUp() override {
        for (std::uint8_t address : kImageRegisters) module.SetRegister(address, 0x44);
        Start();
        dialog->TriggerCommand(kAxisValuesCommand);
        ASSERT_TRUE(timers.Fire(TimerOwner(), kAxisTimerId));
        // The claim comes after Start and one tick on the free module. Taken earlier, it would
        // make Start itself find the module in use, and there would be no rows or axis values to
        // protect.
        ASSERT_EQ(other.Claim().status, hid::SessionStatus::Held);
        host.ClearWire();
        clock.ClearWaits();
    }

    sim::SimulatedModule module = host.AddModule();
    // Declared after module because its initialiser takes a reference to it.
    ui::OtherProgram other{host, module};
};

TEST_F(RegwrightBusyTest, EveryCommandSaysWhoHasTheModuleAndSendsNothing) {
    const QString saved = QDir::temp().filePath(QStringLiteral("regwright-busy-save"));
    // Removes what an earlier run may have left, so that the last check speaks about this run.
    QFile::remove(saved + ".cfg");
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"Read", [&] { dialog->TriggerCommand(kReadButton); }},
        {"WriteImage",
         [&] {
             dialog->SetCurSel(kTargetList, kTargetImage);
             dialog->TriggerCommand(kWriteButton);
         }},
        {"WriteEeprom",
         [&] {
             dialog->SetCurSel(kTargetList, kTargetEeprom);
             dialog->TriggerCommand(kWriteButton);
         }},
        {"Save",
         [&] {
             prompts.QueueFile(saved);
             dialog->TriggerCommand(kSaveCommand);
         }},
        {"Selftest", [&] { dialog->TriggerCommand(kSelftestCommand); }},
        {"SoftReset", [&] { dialog->TriggerCommand(kSoftResetCommand); }},
        {"AxisTick",
         [&] {
             // Needs the timer that SetUp started to be still running after the other refused
             // commands.
             ASSERT_TRUE(timers.Fire(TimerOwner(), kAxisTimerId));
             EXPECT_FALSE(timers.IsRunning(TimerOwner(), kAxisTimerId))
                 << "no tick waits out the while again";
         }},
    };
    const auto listBefore = dialog->RowCount(kRegisterList);
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // Blanked so that the text left by the previous command cannot satisfy the check for this
        // one.
        dialog->SetText(kStatusText, QString());
        clock.ClearWaits();
        command();
        EXPECT_EQ(dialog->Text(kStatusText), kInUseText);
        EXPECT_EQ(dialog->TextColor(kStatusText), kNoModuleColour);
        EXPECT_TRUE(prompts.messages().empty());
        EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty());
        // The wait is exact: the waits were cleared just before the command, so trying a second
        // time would show up as a longer total.
        EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait);
    }
    EXPECT_EQ(dialog->RowCount(kRegisterList), listBefore);
    EXPECT_FALSE(QFile::exists(saved + ".cfg"));
}

TEST_F(RegwrightBusyTest, AModuleFreedWithinTheWhileIsRead) {
    // The release happens inside the command's own wait, the first time the clock sleeps, so the
    // read has to notice it and carry on.
    clock.SetSleepObserver([&] { other.Release(); });
    dialog->TriggerCommand(kReadButton);
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(dialog->Text(kStatusText), kDeviceFoundText);
    EXPECT_FALSE(host.Wire(sim::WireDirection::Out).empty());
}

TEST_F(RegwrightBusyTest, AModuleInUseAtTheStartIsShownButNotRead) {
    // The first window must be gone before Start builds the second, as make_unique would otherwise
    // construct the new one while the old one still lives.
    dialog.reset();
    Start();
    EXPECT_EQ(dialog->Text(kStatusText), kInUseText);
    EXPECT_EQ(dialog->RowCount(kRegisterList), 0);
    EXPECT_TRUE(dialog->IsEnabled(kReadButton)) << "the user may try again";
}

// The other way round: Regwright keeps the module through every pause of a write, and
// gives it up at the end.
TEST_F(RegwrightBusyTest, RegwrightHoldsTheModuleForItsWholeWrite) {
    other.Release();
    int pauses = 0;
    clock.SetSleepObserver([&] {
        ++pauses;
        // At each pause the other program tries to take the module and must be told that this very
        // process holds it.
        const auto claim = other.Claim();
        EXPECT_EQ(claim.status, hid::SessionStatus::Busy);
        EXPECT_EQ(claim.holder,
                  (hid::SessionHolder{kProgramName, static_cast<std::int64_t>(::getpid())}));
    });
    // The EEPROM target is chosen because its cell writes are spaced by pauses, where a claim
    // given up too early would show.
    dialog->SetCurSel(kTargetList, kTargetEeprom);
    dialog->TriggerCommand(kWriteButton);
    clock.SetSleepObserver(nullptr);
    // Without a pause the expectations in the observer would never run and the test would pass for
    // nothing.
    EXPECT_GT(pauses, 0);
    EXPECT_EQ(dialog->Text(kStatusText), kDeviceFoundText);
    EXPECT_EQ(other.Claim().status, hid::SessionStatus::Held);
}

}  // namespace
}  // namespace tiltrix::regwright
