/*
 * Tests the dialog's timers, the Qt timer service and the UI clock. The dialog tests use
 * ManualTimerService and cause each tick with Fire, so they need no waiting; the QtTimerService
 * tests use zero periods and pump the event loop themselves. Timers are keyed by owner address and
 * id, so two owners may use the same id. The last test checks that UiClock repaints windows during
 * Sleep but leaves queued events waiting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <system_error>

#include "platform/ui/qt_timer_service.h"
#include "platform/ui/tests/test_dialog.h"
#include "platform/ui/ui_clock.h"

namespace tiltrix::ui {
namespace {

using namespace fixture;
using std::chrono::milliseconds;

constexpr int kPollTimer = 1;
constexpr int kBlinkTimer = 2;

TEST(DialogTimersTest, TicksReachOnTimerUntilKilled) {
    TestServices services;
    TestDialog dialog(services);
    ManualTimerService& timers = services.timers;

    dialog.SetTimer(kPollTimer, milliseconds(100));
    dialog.SetTimer(kBlinkTimer, milliseconds(500));
    EXPECT_EQ(timers.Period(&dialog, kPollTimer), milliseconds(100));
    // Ticks follow the order of the Fire calls and not the periods, so the 500 ms timer comes
    // first.
    ASSERT_TRUE(timers.Fire(&dialog, kBlinkTimer));
    ASSERT_TRUE(timers.Fire(&dialog, kPollTimer));
    EXPECT_EQ(dialog.timerTicks, (std::vector<int>{kBlinkTimer, kPollTimer}));

    dialog.SetTimer(kPollTimer, milliseconds(250));
    EXPECT_EQ(timers.Period(&dialog, kPollTimer), milliseconds(250)) << "restarted";

    dialog.KillTimer(kPollTimer);
    EXPECT_FALSE(timers.Fire(&dialog, kPollTimer));
    EXPECT_TRUE(timers.IsRunning(&dialog, kBlinkTimer));
    EXPECT_EQ(dialog.timerTicks.size(), 2u);
}

TEST(DialogTimersTest, AClosedDialogLeavesNoTimerRunning) {
    TestServices services;
    auto dialog = std::make_unique<TestDialog>(services);
    // Taken before reset, and used afterwards only as a key, never to reach the dialog.
    const void* owner = dialog.get();
    dialog->SetTimer(kPollTimer, milliseconds(100));
    dialog->SetTimer(kBlinkTimer, milliseconds(100));

    dialog.reset();

    EXPECT_FALSE(services.timers.IsRunning(owner, kPollTimer));
    EXPECT_FALSE(services.timers.IsRunning(owner, kBlinkTimer));
}

class FailingTimerDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    void OnTimer(int timerId) override {
        // Has to come before the throw, which ends the function. The timer is thus removed while
        // its own tick is still running.
        KillTimer(timerId);
        throw std::system_error(std::make_error_code(std::errc::no_such_device));
    }
};

TEST(DialogTimersTest, AFailingTickShowsItsErrorAndMayKillItsOwnTimer) {
    TestServices services;
    FailingTimerDialog dialog(services);
    dialog.SetTimer(kPollTimer, milliseconds(100));

    // Fire reports that the timer was running; the exception does not come out of it but ends up
    // as a message in the prompts.
    EXPECT_TRUE(services.timers.Fire(&dialog, kPollTimer));

    ASSERT_EQ(services.prompts.messages().size(), 1u);
    EXPECT_EQ(services.prompts.messages().front().text,
              QString::fromStdString(std::make_error_code(std::errc::no_such_device).message()));
    EXPECT_FALSE(services.timers.IsRunning(&dialog, kPollTimer));
}

// Zero-period timers are due at once, so the event loop runs them without any waiting.
void RunEventLoopUntil(const std::function<bool()>& done) {
    // Gives up after 20 rounds, so a timer that never ticks fails the caller's check instead of
    // hanging the run.
    for (int round = 0; round < 20 && !done(); ++round) QApplication::processEvents();
}

TEST(QtTimerServiceTest, TicksOnTheEventLoopUntilStoppedAndRestartsWithTheNewTick) {
    QtTimerService timers;
    const int owner = 0;
    int first = 0;
    int second = 0;

    timers.Start(&owner, kPollTimer, milliseconds(0), [&] { ++first; });
    EXPECT_EQ(first, 0) << "no tick inside Start";
    RunEventLoopUntil([&] { return first > 0; });
    EXPECT_GT(first, 0);

    timers.Start(&owner, kPollTimer, milliseconds(0), [&] { ++second; });
    // No events have run since the second Start, so this is the final count of the old tick.
    const int firstBefore = first;
    RunEventLoopUntil([&] { return second > 0; });
    EXPECT_GT(second, 0);
    EXPECT_EQ(first, firstBefore) << "the new tick replaced the old";

    timers.Stop(&owner, kPollTimer);
    const int secondBefore = second;
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    EXPECT_EQ(second, secondBefore);
}

TEST(QtTimerServiceTest, ATickMayStopItsOwnTimerAndStopAllEndsAnOwnersTimers) {
    QtTimerService timers;
    // Both are 0, but they are separate objects, and it is the address that tells the owners
    // apart.
    const int owner = 0;
    const int other = 0;
    int ticks = 0;
    int otherTicks = 0;
    // Never ticks, as StopAll ends it before any events are processed; the single tick counted
    // below is from the later Start.
    timers.Start(&owner, kPollTimer, milliseconds(0), [&] {
        ++ticks;
        timers.Stop(&owner, kPollTimer);
    });
    timers.Start(&owner, kBlinkTimer, milliseconds(0), [] {});
    timers.Start(&other, kPollTimer, milliseconds(0), [&] { ++otherTicks; });
    timers.StopAll(&owner);
    timers.Start(&owner, kPollTimer, milliseconds(0), [&] {
        ++ticks;
        timers.Stop(&owner, kPollTimer);
    });

    for (int round = 0; round < 5; ++round) QApplication::processEvents();

    EXPECT_EQ(ticks, 1);
    EXPECT_GT(otherTicks, 0);
}

// A window that counts its paints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

TEST(UiClockTest, SleepRepaintsVisibleWindowsWithoutRunningTheEventLoop) {
    PaintCounter window;
    window.resize(40, 20);
    window.show();
    // Lets the first paint happen now, so that a later increase comes from Sleep.
    QApplication::processEvents();
    const int paintsBefore = window.paints;
    bool posted = false;
    // A queued call runs only when the event loop takes it up, so posted shows whether Sleep ran
    // the loop.
    QMetaObject::invokeMethod(
        &window, [&] { posted = true; }, Qt::QueuedConnection);

    UiClock clock;
    clock.Sleep(Clock::Duration{0});

    EXPECT_GT(window.paints, paintsBefore);
    EXPECT_FALSE(posted) << "events wait until the handler returns";
    QApplication::processEvents();
    EXPECT_TRUE(posted);
}

}  // namespace
}  // namespace tiltrix::ui
