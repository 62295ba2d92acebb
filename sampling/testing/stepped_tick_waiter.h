#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/test_clock.h"
#include "sampling/tick_waiter.h"

namespace tiltrix::sampling {

// Ticks for tests: the sampling thread waits until the test lets a tick run, then the test
// clock moves to the tick's deadline. The thread is real; only time is the test's.
class SteppedTickWaiter final : public TickWaiter {
public:
    explicit SteppedTickWaiter(TestClock& clock) : clock_(clock) {}

    bool WaitUntil(Clock::Duration deadline) override;
    void Interrupt() override;
    void Reset() override;

    // Lets `ticks` ticks run and returns when the thread waits for the next one. False
    // when that did not happen within a generous limit (a hung thread fails the test
    // instead of hanging it).
    [[nodiscard]] bool RunTicks(int ticks);
    // Lets `ticks` ticks run without waiting for them.
    void Grant(int ticks);
    // Returns when the thread waits for a tick; false after the same limit.
    [[nodiscard]] bool AwaitWaitingThread();

private:
    TestClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int granted_ = 0;
    bool waiting_ = false;
    bool interrupted_ = false;
};

}  // namespace tiltrix::sampling
