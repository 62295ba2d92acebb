#pragma once

#include <atomic>

#include "platform/clock.h"

namespace tiltrix::sampling {

// How the sampling thread waits for its next tick. Deadlines are absolute times of the
// sampler's clock, so a late tick never shifts the ones after it.
class TickWaiter {
public:
    virtual ~TickWaiter() = default;

    // Returns at the deadline (at once when it has passed), or false early when
    // Interrupt was called since the last Reset.
    virtual bool WaitUntil(Clock::Duration deadline) = 0;
    // Ends the current and every later wait; any thread may call it.
    virtual void Interrupt() = 0;
    // Makes waits wait again; called before a run starts.
    virtual void Reset() = 0;
};

// The real schedule: absolute sleeps on the monotonic clock, which is the clock of
// SystemClock::Now and of the windows' clock. The waiting thread asks for the finest
// timer slack there is, so the kernel does not gather its wake-ups with others'.
// An interrupt takes effect when the current sleep ends, within one period.
class MonotonicTickWaiter final : public TickWaiter {
public:
    bool WaitUntil(Clock::Duration deadline) override;
    void Interrupt() override { interrupted_.store(true); }
    void Reset() override { interrupted_.store(false); }

private:
    std::atomic<bool> interrupted_{false};
};

// Asks for the finest timer slack for the calling thread.
void UseFinestTimerSlack();

}  // namespace tiltrix::sampling
