// A module that is pulled, silent or slower than an exchange ever waits: every command
// stops at the first exchange that fails, says so in red, and changes nothing it did not
// read.
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <functional>

#include "modulelink/register_access.h"
#include "platform/ui/testing/painted_text.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "regwright/tests/regwright_fixture.h"

namespace tiltrix::regwright {
namespace {

using std::chrono::milliseconds;

// A fault is set either before the command starts or in the first sleep the command makes, which
// lets a write begin before its module fails.
enum class Fault { Pulled, Silent, Slow };
enum class When { AtOnce, AtTheFirstPause };

struct FailureCase {
    std::string name;
    Fault fault;
    When when;
    std::function<void(CRegwrightDlg&, ui::ManualTimerService&)> command;
    // The Part's own word for a self test that cannot even start; otherwise the status.
    bool malfunctionBox = false;
};

// Runs one command against one fault per case. The window first reads a healthy module, so there
// are real register and axis texts that a failing command could spoil.
class RegwrightFailureTest : public RegwrightTest,
                             public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        for (std::uint8_t address : kImageRegisters) module.SetRegister(address, 0x44);
        // Set after the loop, so that 0x14 holds 0xEC whatever the loop put there.
        module.SetRegister(0x14, 0xEC);
        Start();
        dialog->TriggerCommand(kAxisValuesCommand);
        // One good tick fills the axis window; comparing empty texts later would prove little.
        ASSERT_TRUE(timers.Fire(TimerOwner(), kAxisTimerId));
        host.ClearWire();
    }
    void Fail(Fault fault) {
        if (fault == Fault::Pulled) module.Unplug();  // the notice waits for the handler
        if (fault == Fault::Silent) module.SetAnswerMode(sim::AnswerMode::NoAnswer);
        // An exchange that still owes an earlier answer waits up to two time limits.
        if (fault == Fault::Slow) {
            // Three limits is longer than the two an exchange may wait, so the answer comes too
            // late even for an exchange that first waits out an earlier one.
            module.SetAnswerMode(sim::AnswerMode::Delayed, 3 * kRegisterAnswerTimeout);
        }
    }
    // Flattens the list row by row, four columns each: the cell at row 2, column 3 lands at index
    // 2 * 4 + 3 = 11. The test below relies on this order to tell columns apart.
    std::vector<QString> ListTexts() const {
        std::vector<QString> texts;
        for (int row = 0; row < dialog->RowCount(kRegisterList); ++row) {
            for (int column = 0; column < 4; ++column) {
                texts.push_back(dialog->CellText(kRegisterList, row, column));
            }
        }
        return texts;
    }
    std::vector<QString> AxisTexts() {
        return {dialog->axisDialog().Text(kAxisXValue), dialog->axisDialog().Text(kAxisYValue),
                dialog->axisDialog().Text(kAxisZValue)};
    }

    sim::SimulatedModule module = host.AddModule();
};

TEST_P(RegwrightFailureTest, StopsSaysSoAndChangesNothingUnread) {
    const auto& param = GetParam();
    const auto listBefore = ListTexts();
    auto settingsBefore = dialog->settings();
    const auto start = clock.Now();
    const auto axisBefore = AxisTexts();
    // 0x2B is the first cell that a write to the EEPROM programs, so it is the first to change if
    // a write gets through.
    const std::uint8_t cellBefore = module.EepromCell(0x2B);
    if (param.when == When::AtOnce) {
        Fail(param.fault);
    } else {
        // The fault arrives while the command is sleeping; the observer then removes itself so
        // that it strikes once.
        clock.SetSleepObserver([&] {
            Fail(param.fault);
            clock.SetSleepObserver(nullptr);
        });
    }
    param.command(*dialog, timers);
    clock.SetSleepObserver(nullptr);

    // A self test that cannot start reports through a message box, so the status line is not
    // checked in that case.
    if (param.malfunctionBox) {
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].caption, kSelftestStartFailedCaption);
    } else {
        EXPECT_TRUE(prompts.messages().empty());
        EXPECT_EQ(dialog->Text(kStatusText), kNoAnswerText);
        EXPECT_EQ(dialog->TextColor(kStatusText), kNoModuleColour);
    }
    const auto wire = host.Wire();
    // With an empty wire there is no last record to take, so the time before the command stands
    // in. Measuring from the last record leaves out the pauses that a write made before its module
    // failed.
    const auto lastRequest = wire.empty() ? start : std::max(start, wire.back().time);
    EXPECT_LE(clock.Now() - lastRequest, 2 * kRegisterAnswerTimeout)
        << "the window is back within two answer time limits of its last request";

    // Values read before the fault may be shown; nothing here was read after it.
    for (std::size_t i = 0; i < listBefore.size(); ++i) {
        // Index 3, 7, 11 and so on is the column of check results, which a write may change;
        // address and value cells must stay as they were.
        if (i % 4 != 3) {
            EXPECT_EQ(ListTexts()[i], listBefore[i]) << i;
        }
    }
    // WriteTo picks a target in the window, and that choice ends up in the settings. It is taken
    // over here so that the comparison covers the other settings alone.
    settingsBefore.m_nTarget = dialog->settings().m_nTarget;  // chosen by the command
    EXPECT_EQ(dialog->settings(), settingsBefore);
    EXPECT_EQ(AxisTexts(), axisBefore);
    // With the fault there from the start, the command's first exchange already fails, so it never
    // gets as far as a cell.
    if (param.when == When::AtOnce) {
        EXPECT_EQ(module.EepromCell(0x2B), cellBefore) << "nothing programmed";
    }
}

void Command(CRegwrightDlg& dialog, int id) {
    dialog.TriggerCommand(id);
}
// The target must be selected before the button is triggered, because the write runs to its end
// inside TriggerCommand.
void WriteTo(CRegwrightDlg& dialog, int target) {
    dialog.SetCurSel(kTargetList, target);
    dialog.TriggerCommand(kWriteButton);
}
void Tick(CRegwrightDlg& dialog, ui::ManualTimerService& timers) {
    // Timers are looked up by the address of the ui::Dialog part, as in TimerOwner, which a plain
    // function outside the fixture cannot reach.
    const auto* owner = static_cast<const ui::Dialog*>(&dialog);
    ASSERT_TRUE(timers.Fire(owner, kAxisTimerId));
    EXPECT_FALSE(timers.IsRunning(owner, kAxisTimerId)) << "no tick waits out the limit again";
}

// Builds the seven commands for each of the three faults, 21 cases in all.
std::vector<FailureCase> Cases() {
    std::vector<FailureCase> cases;
    const std::pair<Fault, const char*> faults[] = {
        {Fault::Pulled, "Pulled"}, {Fault::Silent, "Silent"}, {Fault::Slow, "Slow"}};
    for (const auto& [fault, faultName] : faults) {
        auto add = [&](std::string name, When when, auto command, bool box = false) {
            // The parts join to names such as ReadPulled. GoogleTest needs them unique and free of
            // spaces and punctuation, so a new entry must keep to letters and digits.
            cases.push_back({name + faultName, fault, when, command, box});
        };
        add("Read", When::AtOnce,
            [](CRegwrightDlg& d, ui::ManualTimerService&) { Command(d, kReadButton); });
        add("WriteImage", When::AtOnce,
            [](CRegwrightDlg& d, ui::ManualTimerService&) { WriteTo(d, kTargetImage); });
        add("WriteEeprom", When::AtOnce,
            [](CRegwrightDlg& d, ui::ManualTimerService&) { WriteTo(d, kTargetEeprom); });
        add("WriteEepromMidway", When::AtTheFirstPause,
            [](CRegwrightDlg& d, ui::ManualTimerService&) { WriteTo(d, kTargetEeprom); });
        add(
            "Selftest", When::AtOnce,
            [](CRegwrightDlg& d, ui::ManualTimerService&) { Command(d, kSelftestCommand); },
            fault == Fault::Pulled);
        add("SoftReset", When::AtOnce,
            [](CRegwrightDlg& d, ui::ManualTimerService&) { Command(d, kSoftResetCommand); });
        add("AxisTick", When::AtOnce, Tick);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, RegwrightFailureTest, ::testing::ValuesIn(Cases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(RegwrightTest, ASilentModuleAtStartShowsTheWindowWithinOneAnswerTimeLimit) {
    auto module = host.AddModule();
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    Start();
    // Takes the clock's reading itself as the time spent, so nothing may advance the clock before
    // Start.
    EXPECT_LE(clock.Now(), kRegisterAnswerTimeout);
    EXPECT_EQ(dialog->Text(kStatusText), kNoAnswerText);
    EXPECT_EQ(dialog->RowCount(kRegisterList), 0) << "no register shown as read";
    EXPECT_TRUE(dialog->IsEnabled(kReadButton)) << "the user may try again";
}

TEST_F(RegwrightTest, ASaveFromASilentModuleWritesNoFile) {
    auto module = host.AddModule();
    Start();
    // Silenced after a good start: the save has to ask the module again and must not fall back on
    // the values read earlier.
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    const QString base = QDir::temp().filePath(QStringLiteral("regwright-silent-save"));
    QFile::remove(base + ".cfg");
    prompts.QueueFile(base);
    dialog->TriggerCommand(kSaveCommand);
    EXPECT_FALSE(QFile::exists(base + ".cfg"));
    EXPECT_EQ(dialog->Text(kStatusText), kNoAnswerText);
}

TEST_F(RegwrightTest, TheCheckingStatusIsOnScreenBeforeTheSlowCheckReads) {
    auto module = host.AddModule();
    Start();
    // The window must be visible and its first events handled, or no painting would take place
    // that could be recorded.
    dialog->show();
    QCoreApplication::processEvents();
    ui::PaintedText painted(*dialog, kStatusText);
    // A late answer makes an exchange wait on the clock, which gives the observer a chance to look
    // while registers are being read.
    module.SetAnswerMode(sim::AnswerMode::Delayed, milliseconds(50));
    std::optional<QString> paintedWhileChecking;
    clock.SetSleepObserver([&] {
        // Keeps what was painted at the first sleep under the checking status. A repaint that came
        // later would not count.
        if (!paintedWhileChecking && dialog->Text(kStatusText) == kCheckingText) {
            paintedWhileChecking = painted.last;
        }
    });
    dialog->TriggerCommand(kWriteButton);
    clock.SetSleepObserver(nullptr);
    // Stops here if the status was never seen, since the next line dereferences the optional.
    ASSERT_TRUE(paintedWhileChecking);
    EXPECT_EQ(*paintedWhileChecking, kCheckingText);
}

}  // namespace
}  // namespace tiltrix::regwright
