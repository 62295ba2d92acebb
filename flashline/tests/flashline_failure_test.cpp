// A module that is pulled, silent or slower than the answer time limit during a run: the
// run stops at the first exchange that fails, logs "Fail", counts, says so in red, and
// checks nothing it did not read.
#include <QEvent>
#include <QObject>

#include "flashline/tests/flashline_fixture.h"
#include "modulelink/register_access.h"
#include "platform/ui/testing/painted_text.h"

namespace tiltrix::flashline {
namespace {

using std::chrono::milliseconds;

enum class Fault { Pulled, Silent, Slow };

constexpr int kBeforeCheckPause = 11;

struct RunFailureCase {
    const char* name;
    Fault fault;
    // Which pause of the run the fault comes at: 0 after the first cell, 11 before the
    // check (after the soft reset), and so on.
    int atPause;
};

class FlashlineFailureTest : public FlashlineTest,
                             public ::testing::WithParamInterface<RunFailureCase> {
protected:
    void Fail(Fault fault) {
        if (fault == Fault::Pulled) module.Unplug();
        if (fault == Fault::Silent) module.SetAnswerMode(sim::AnswerMode::NoAnswer);
        if (fault == Fault::Slow) {
            module.SetAnswerMode(sim::AnswerMode::Delayed,
                                 kRegisterAnswerTimeout + milliseconds(100));
        }
    }
    std::size_t CheckReadsAnswered() const {
        std::size_t answered = 0;
        for (const auto& record : host.Wire()) {
            if (record.direction == sim::WireDirection::In && (record.bytes[2] & 0x80) != 0) {
                ++answered;
            }
        }
        return answered;
    }

    sim::SimulatedModule module = host.AddModule({.serial = u"SILENT"});
};

TEST_P(FlashlineFailureTest, LogsAFailCountsAndSaysTheModuleDoesNotAnswer) {
    Start();
    LoadProject(WriteProject("project.cfg", kProject));
    PressStartStop();
    host.ClearWire();
    int pauses = 0;
    Clock::Duration pauseEnd{0};
    clock.SetSleepObserver([&] {
        if (pauses++ != GetParam().atPause) return;
        Fail(GetParam().fault);
        // The pause under way when the module failed still runs its course.
        pauseEnd = clock.Now() + (GetParam().atPause == kBeforeCheckPause ? milliseconds(1000)
                                                                          : milliseconds(50));
    });
    const auto start = clock.Now();
    ASSERT_TRUE(Tick());
    clock.SetSleepObserver(nullptr);

    ASSERT_EQ(Log().size(), 1u);
    EXPECT_TRUE(Log()[0].endsWith("C: Fail")) << Log()[0].toStdString();
    EXPECT_EQ(dialog->programmed(), 1);
    EXPECT_EQ(dialog->Text(kCountText), "1");
    EXPECT_EQ(dialog->Text(kStatusText), kNoAnswerText);
    EXPECT_EQ(dialog->TextColor(kStatusText), kNoDeviceColour);
    EXPECT_EQ(dialog->Text(kWorkText), kWaitingForDeviceText);

    const auto wire = host.Wire();
    const auto lastRequest = wire.empty() ? start : std::max(start, wire.back().time);
    // Two limits when the writes' answers are still owed: the second counts them lost.
    EXPECT_LE(clock.Now() - std::max(lastRequest, pauseEnd), 2 * kRegisterAnswerTimeout)
        << "the window is back within two answer time limits of its last request";
    std::size_t readRequests = 0;
    for (const auto& record : wire) {
        if (record.direction == sim::WireDirection::Out && (record.bytes[2] & 0x80) != 0) {
            ++readRequests;
        }
    }
    EXPECT_LE(readRequests, CheckReadsAnswered() + 1) << "no read after an unanswered one";
    if (readRequests > 0) {
        const auto lastOut = std::find_if(wire.rbegin(), wire.rend(), [](const auto& record) {
            return record.direction == sim::WireDirection::Out;
        });
        EXPECT_NE(lastOut->bytes[2] & 0x80, 0) << "nothing is sent after the check stopped";
    }
    EXPECT_LT(CheckReadsAnswered(), kProjectSize);
}

INSTANTIATE_TEST_SUITE_P(
    DuringTheRun, FlashlineFailureTest,
    ::testing::Values(RunFailureCase{"PulledWhileProgramming", Fault::Pulled, 0},
                      RunFailureCase{"PulledBeforeTheCheck", Fault::Pulled, kBeforeCheckPause},
                      RunFailureCase{"SilentWhileProgramming", Fault::Silent, 3},
                      RunFailureCase{"SilentBeforeTheCheck", Fault::Silent, kBeforeCheckPause},
                      RunFailureCase{"SlowBeforeTheCheck", Fault::Slow, kBeforeCheckPause}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(FlashlineTest, ASilentModuleFailsWithinOneAnswerTimeLimitOfTheCheck) {
    auto module = host.AddModule();
    Start();
    LoadProject(WriteProject("project.cfg", kProject));
    PressStartStop();
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    const auto before = clock.Now();
    ASSERT_TRUE(Tick());
    // The writes and their pauses, then one unanswered read, and no pause after the log:
    // the read's wait covers the writes' answers too, and after it nothing is awaited.
    EXPECT_EQ(clock.Now() - before, milliseconds(50 * 11 + 1000) + kRegisterAnswerTimeout);
}

TEST_F(FlashlineTest, TheCheckTextIsOnScreenBeforeTheSlowCheckReads) {
    auto module = host.AddModule();
    Start();
    LoadProject(WriteProject("project.cfg", kProject));
    PressStartStop();
    dialog->show();
    QCoreApplication::processEvents();
    ui::PaintedText painted(*dialog, kWorkText);
    module.SetAnswerMode(sim::AnswerMode::Delayed, milliseconds(50));
    std::optional<QString> paintedWhileChecking;
    clock.SetSleepObserver([&] {
        if (!paintedWhileChecking && dialog->Text(kWorkText) == kCheckingText) {
            paintedWhileChecking = painted.last;
        }
    });
    ASSERT_TRUE(Tick());
    clock.SetSleepObserver(nullptr);
    ASSERT_TRUE(paintedWhileChecking);
    EXPECT_EQ(*paintedWhileChecking, kCheckingText);
}

}  // namespace
}  // namespace tiltrix::flashline
