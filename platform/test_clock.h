#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace tiltrix {

// A clock for tests: Sleep returns at once after moving time forward, and every wait is
// remembered with the time it started, so a test can check the pacing of a sequence.
class TestClock final : public Clock {
public:
    struct Wait {
        Duration start;
        Duration length;
    };

    explicit TestClock(std::chrono::system_clock::time_point calendarStart =
                           std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000)));

    Duration Now() const override;
    void Sleep(Duration duration) override;
    std::chrono::system_clock::time_point CalendarNow() const override;

    // Moves time forward without counting it as a wait (time passing between events).
    void Advance(Duration duration);
    std::vector<Wait> Waits() const;
    void ClearWaits();
    // Called at the start of every Sleep, before time moves: a test looks at the program in
    // the middle of a sequence, where a person would see it pause.
    void SetSleepObserver(std::function<void()> observer);

private:
    mutable std::mutex mutex_;
    Duration now_{0};
    std::chrono::system_clock::time_point calendarStart_;
    std::vector<Wait> waits_;
    std::function<void()> sleepObserver_;
};

}  // namespace tiltrix
