/*
 * Sleeps until absolute times on the monotonic clock, so one late wake-up does not shift the ticks
 * after it.
 */
#include "sampling/tick_waiter.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

namespace tiltrix::sampling {

void UseFinestTimerSlack() {
    // One nanosecond is the least the kernel takes; 0 would mean the default again.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

bool MonotonicTickWaiter::WaitUntil(Clock::Duration deadline) {
    if (interrupted_.load()) return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(deadline);
    // Only the remainder below one second goes here, as tv_nsec requires: 2.008 s becomes 2 and
    // 8000000.
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - seconds);
    timespec wakeUp{};
    wakeUp.tv_sec = static_cast<time_t>(seconds.count());
    wakeUp.tv_nsec = static_cast<long>(nanoseconds.count());
    // A signal ends the sleep early; the deadline is absolute, so repeating the call adds no
    // delay.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wakeUp, nullptr) == EINTR) {
    }
    return !interrupted_.load();
}

}  // namespace tiltrix::sampling
