/*
 * Keeps a time that moves only through Sleep and Advance, with one mutex over the time, the
 * recorded waits and the observer.
 */
#include "platform/test_clock.h"

namespace tiltrix {

TestClock::TestClock(std::chrono::system_clock::time_point calendarStart)
    : calendarStart_(calendarStart) {}

Clock::Duration TestClock::Now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void TestClock::Sleep(Duration duration) {
    // The observer is copied out and run without the lock, since it may call Now or Waits, which
    // take the same non-recursive mutex.
    std::function<void()> observer;
    {
        std::lock_guard lock(mutex_);
        observer = sleepObserver_;
    }
    if (observer) observer();
    std::lock_guard lock(mutex_);
    waits_.push_back({now_, duration});
    // A zero or negative wait is still recorded above, but time never runs backwards.
    if (duration > Duration::zero()) now_ += duration;
}

std::chrono::system_clock::time_point TestClock::CalendarNow() const {
    std::lock_guard lock(mutex_);
    return calendarStart_ + now_;
}

void TestClock::Advance(Duration duration) {
    std::lock_guard lock(mutex_);
    if (duration > Duration::zero()) now_ += duration;
}

std::vector<TestClock::Wait> TestClock::Waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
}

void TestClock::SetSleepObserver(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    sleepObserver_ = std::move(observer);
}

void TestClock::ClearWaits() {
    std::lock_guard lock(mutex_);
    waits_.clear();
}

}  // namespace tiltrix
