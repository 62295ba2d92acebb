/*
 * Follows whole programming runs from the timer tick to the log line, on a simulated module. A
 * test plugs in a module, starts the window with a project and fires the tick; the wire record
 * then shows what was sent and when, and the window shows the result. Further tests cover modules
 * in a row, stopping, late projects, and modules that vanish or fall silent. The watch timer is
 * central: a run turns it off, and a device notice turns it on again.
 */
#include "flashline/about_dlg.h"
#include "flashline/tests/flashline_fixture.h"
#include "modulelink/register_access.h"
#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/screenshot.h"

namespace tiltrix::flashline {
namespace {

using std::chrono::milliseconds;

class FlashlineRunTest : public FlashlineTest {
protected:
    // The third byte of a request holds the register address, and its top bit marks a read; a
    // write has that bit clear and carries its value in the fourth byte.
    std::vector<sim::WireRecord> Writes() const {
        std::vector<sim::WireRecord> writes;
        for (const auto& record : host.Wire()) {
            if (record.direction == sim::WireDirection::Out && (record.bytes[2] & 0x80) == 0) {
                writes.push_back(record);
            }
        }
        return writes;
    }
    std::vector<sim::WireRecord> Reads() const {
        std::vector<sim::WireRecord> reads;
        for (const auto& record : host.Wire()) {
            if (record.direction == sim::WireDirection::Out && (record.bytes[2] & 0x80) != 0) {
                reads.push_back(record);
            }
        }
        return reads;
    }
    // Add the module before this call if it should be found at start. The wire is cleared last, so
    // the records a test sees begin with its own ticks.
    void StartWithProject() {
        Start();
        LoadProject(WriteProject("project.cfg", kProject));
        PressStartStop();
        host.ClearWire();
    }
};

TEST_F(FlashlineRunTest, ATickProgramsTheModuleChecksLogsAndCounts) {
    auto module = host.AddModule({.serial = u"TX0042"});
    StartWithProject();
    ASSERT_TRUE(Tick());

    for (std::size_t i = 0; i < kProjectSize; ++i) {
        EXPECT_EQ(module.EepromCell(static_cast<std::uint8_t>(0x2B + i)), kProject[i]) << i;
    }
    const auto writes = Writes();
    // One write ahead of the cells, eleven cells and two writes after them make 14.
    ASSERT_EQ(writes.size(), 14u);
    EXPECT_EQ(writes[0].bytes[2], 0x0A);
    EXPECT_EQ(writes[0].bytes[3], 0x10);
    for (std::size_t i = 0; i < kProjectSize; ++i) {
        EXPECT_EQ(writes[i + 1].bytes[2], 0x2B + i);
        EXPECT_EQ(writes[i + 1].bytes[3], kProject[i]);
        // The first cell follows the opening write without a pause, and each later one comes 50 ms
        // after the one before, so the eleventh goes out at 500 ms.
        EXPECT_EQ(writes[i + 1].time - writes[0].time, milliseconds(50) * i);
    }
    EXPECT_EQ(writes[12].bytes[3], 0x00);
    EXPECT_EQ(writes[12].time - writes[11].time, milliseconds(50));
    EXPECT_EQ(writes[13].bytes[3], 0x02) << "a soft reset loads the cells before the check";
    const auto reads = Reads();
    ASSERT_EQ(reads.size(), kProjectSize);
    EXPECT_EQ(reads[0].time - writes[13].time, milliseconds(1000));
    // The check reads registers 0x0B to 0x15, not the cells at 0x2B to 0x35 that were written:
    // 0x80 + 0x0B = 0x8B, and ten further on 0x95. This is why the reset has to come before it.
    EXPECT_EQ(reads[0].bytes[2], 0x8B);
    EXPECT_EQ(reads[10].bytes[2], 0x95);

    EXPECT_EQ(Log(), std::vector<QString>{"SN: TX0042   C: Ok"});
    EXPECT_EQ(dialog->programmed(), 1);
    EXPECT_EQ(dialog->Text(kCountText), "1");
    EXPECT_EQ(dialog->Position(kProgressBar), 10);
    EXPECT_EQ(dialog->Text(kWorkText), kWaitingForDeviceText);
    EXPECT_FALSE(timers.IsRunning(TimerOwner(), kWatchTimerId)) << "done until the next notice";
}

TEST_F(FlashlineRunTest, ReadBackThatDiffersFailsAndStillCounts) {
    auto module = host.AddModule();
    // 0x10 is the sixth project value, so its cell is 0x2B + 5 = 0x30.
    module.SetRegisterStuck(0x30, true);  // the EEPROM cell of 0x10 loses its write
    StartWithProject();
    ASSERT_TRUE(Tick());
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_TRUE(Log()[0].endsWith("C: Fail"));
    EXPECT_EQ(dialog->programmed(), 1);
}

TEST_F(FlashlineRunTest, WithoutAProjectNothingIsWrittenUntilOneIsLoaded) {
    host.AddModule();
    Start();
    PressStartStop();
    host.ClearWire();
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(host.Wire().empty());
    EXPECT_EQ(dialog->TextColor(kStatusText), kDeviceOkColour);

    // The timer kept running while no project was loaded, so the next tick can start the run
    // without a new device notice.
    LoadProject(WriteProject("late.cfg", kProject));
    EXPECT_TRUE(host.Wire().empty()) << "loading alone writes nothing";
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(FlashlineRunTest, TwoModulesInARowEachGetTheirLine) {
    auto first = host.AddModule({.serial = u"FIRST"});
    StartWithProject();
    ASSERT_TRUE(Tick());
    EXPECT_FALSE(Tick()) << "the timer is off after a run";

    first.Unplug();
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kStatusText), kNoDeviceText);
    EXPECT_EQ(dialog->TextColor(kStatusText), kNoDeviceColour);
    EXPECT_EQ(dialog->Text(kSerialText), "") << "empty, not dashes, after a scan that found none";
    ASSERT_TRUE(Tick());  // no module yet: a scan
    EXPECT_EQ(Log().size(), 1u);

    host.AddModule({.serial = u"SECOND"});
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kSerialText), "SECOND");
    ASSERT_TRUE(Tick());
    // Each line is inserted at the top of the list, so the newest module comes first.
    EXPECT_EQ(Log(), (std::vector<QString>{"SN: SECOND   C: Ok", "SN: FIRST   C: Ok"}));
    EXPECT_EQ(dialog->programmed(), 2);
}

// A notice does not say which device changed, and a module already done is not remembered. Any
// device plugged in therefore causes another run, which adds a second log line for the same
// module.
TEST_F(FlashlineRunTest, AnUnrelatedDeviceMakesTheSameModuleRunAgain) {
    host.AddModule({.serial = u"AGAIN"});
    StartWithProject();
    ASSERT_TRUE(Tick());
    host.AddModule({.vendorId = 0x1234, .productId = 0x5678, .serial = u"STICK"});
    DeliverNotices();
    EXPECT_EQ(timers.Period(TimerOwner(), kWatchTimerId), milliseconds(1000));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Log().size(), 2u);
    // The module has been found twice by now, yet its handles must not pile up.
    EXPECT_EQ(host.OpenHandleCount(), 2u);
}

TEST_F(FlashlineRunTest, StopEndsTheRunsButTheTextsStillFollowTheModules) {
    auto module = host.AddModule();
    StartWithProject();
    PressStartStop();
    EXPECT_EQ(dialog->Text(kStartStopButton), "Start");
    // The timer still fires after Stop; the tick just programs nothing.
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(Log().empty());

    module.Unplug();
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kStatusText), kNoDeviceText);
    // Passes whether or not the timer is still running; only a log line would make it fail.
    EXPECT_FALSE(Tick() && !Log().empty());
    EXPECT_TRUE(host.Wire().empty());
}

TEST_F(FlashlineRunTest, StartWithoutAModuleWaitsAndScansEveryTick) {
    Start();
    EXPECT_EQ(dialog->Text(kStatusText), kNoDeviceText);
    EXPECT_EQ(dialog->Text(kDeviceText), "- - - - -");
    EXPECT_EQ(dialog->Text(kWorkText), kWaitingForProjectText);
    EXPECT_EQ(dialog->Text(kCountText), "0");
    LoadProject(WriteProject("p.cfg", kProject));
    PressStartStop();
    EXPECT_EQ(dialog->Text(kStartStopButton), "Stop");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kWorkText), kWaitingForDeviceText);

    // Without the callback no notice arrives, so only the scan made on each tick can find the
    // module. Finding and programming take separate ticks.
    host.SetDeviceChangeCallback(nullptr);  // a module the window has not been told of
    host.AddModule({.serial = u"QUIET"});
    ASSERT_TRUE(Tick());  // finds it
    ASSERT_TRUE(Tick());  // programs it
    EXPECT_EQ(Log(), std::vector<QString>{"SN: QUIET   C: Ok"});
}

TEST_F(FlashlineRunTest, AModulePulledDuringTheRunLogsAFailWithoutASerial) {
    auto module = host.AddModule({.serial = u"PULLED"});
    StartWithProject();
    // The module goes at the first pause, after the first cell. The serial is read only when the
    // run is over, so it comes back empty and leaves four spaces in the line.
    clock.SetSleepObserver([&] { module.Unplug(); });
    ASSERT_TRUE(Tick());
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(Log(), std::vector<QString>{"SN:    C: Fail"});
    EXPECT_EQ(dialog->programmed(), 1);
}

TEST_F(FlashlineRunTest, AHungModuleCannotHoldTheRunForever) {
    auto module = host.AddModule();
    StartWithProject();
    // Silenced only now, so that the module has already been found and the run itself meets the
    // silence.
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    const auto before = clock.Now();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Log().size(), 1u);
    // Eleven unanswered reads at their time limit on top of the run's own pauses.
    EXPECT_LE(clock.Now() - before,
              milliseconds(50 * 11 + 1000 + 1000) + 11 * kRegisterAnswerTimeout);
}

TEST_F(FlashlineRunTest, Screenshots) {
    host.AddModule({.serial = u"TX000042"});
    StartWithProject();
    ASSERT_TRUE(Tick());
    dialog->show();
    const QString besideTheProgram = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, besideTheProgram + "/flashline_main.png"));
    // An empty list means that no text is cut off by its control.
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());

    CAboutDlg about(services, dialog.get());
    // Called by hand, since the box is shown directly here and not run as a dialog.
    about.OnInitDialog();
    about.show();
    EXPECT_TRUE(ui::SaveScreenshot(about, besideTheProgram + "/flashline_about.png"));
    EXPECT_EQ(ui::ClippedTexts(about), QStringList());
}

}  // namespace
}  // namespace tiltrix::flashline
