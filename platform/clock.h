#pragma once

#include <chrono>

namespace tiltrix {

// Every wait and every time stamp of the suite goes through a Clock, so that tests can
// run a sequence of long pauses in no time and still check the pauses.
class Clock {
public:
    using Duration = std::chrono::microseconds;

    virtual ~Clock() = default;

    // Monotonic time since an arbitrary start.
    virtual Duration Now() const = 0;
    virtual void Sleep(Duration duration) = 0;
    // Wall-clock time, for time stamps that people read.
    virtual std::chrono::system_clock::time_point CalendarNow() const = 0;
};

class SystemClock final : public Clock {
public:
    Duration Now() const override;
    void Sleep(Duration duration) override;
    std::chrono::system_clock::time_point CalendarNow() const override;
};

}  // namespace tiltrix
