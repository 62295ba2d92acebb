#include "sampling/tick_waiter.h"

#include <algorithm>
#include <chrono>

#include "platform/windows/windows_api.h"

// Windows before 10 (1803) refuses the flag, as may Wine; a plain timer then wakes at the
// system's timer resolution.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace tiltrix::sampling {
namespace {

// The waiting thread's own timer, made at its first wait and closed with the thread.
class ThreadTimer {
public:
    ThreadTimer()
        : handle_(::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                           TIMER_ALL_ACCESS)) {
        if (handle_ == nullptr) {
            handle_ = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
    }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;
    ~ThreadTimer() {
        if (handle_ != nullptr) ::CloseHandle(handle_);
    }

    // Waits about `duration`; false when there is no timer or it cannot be set.
    bool Wait(std::chrono::nanoseconds duration) {
        if (handle_ == nullptr) return false;
        // Negative: relative, in units of 100 ns, at least one of them.
        const auto units = std::max<long long>(duration.count() / 100, 1);
        LARGE_INTEGER due{};
        due.QuadPart = -units;
        if (!::SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE)) return false;
        return ::WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0;
    }

private:
    HANDLE handle_;
};

Clock::Duration MonotonicNow() {
    return std::chrono::duration_cast<Clock::Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

// A high-resolution timer wakes on time whatever the system's timer resolution is; there
// is no slack to ask for.
void UseFinestTimerSlack() {}

// The timer takes relative times only on the monotonic clock: the deadline is reached by
// waiting out what is left of it, again when a wake-up came early.
bool MonotonicTickWaiter::WaitUntil(Clock::Duration deadline) {
    if (interrupted_.load()) return false;
    thread_local ThreadTimer timer;
    for (Clock::Duration now = MonotonicNow(); now < deadline; now = MonotonicNow()) {
        if (!timer.Wait(deadline - now)) {
            ::Sleep(static_cast<DWORD>(
                std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
        }
    }
    return !interrupted_.load();
}

}  // namespace tiltrix::sampling
