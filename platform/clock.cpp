/*
 * Takes intervals from steady_clock, which setting the system time does not move, cut to whole
 * microseconds, and calendar stamps from system_clock.
 */
#include "platform/clock.h"

#include <thread>

namespace tiltrix {

Clock::Duration SystemClock::Now() const {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::Sleep(Duration duration) {
    std::this_thread::sleep_for(duration);
}

std::chrono::system_clock::time_point SystemClock::CalendarNow() const {
    return std::chrono::system_clock::now();
}

}  // namespace tiltrix
