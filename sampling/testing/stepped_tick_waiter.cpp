#include "sampling/testing/stepped_tick_waiter.h"

#include <chrono>

namespace tiltrix::sampling {
namespace {

// Only a broken thread takes this long to finish a tick of simulated work.
constexpr std::chrono::seconds kTickLimit{20};

}  // namespace

bool SteppedTickWaiter::WaitUntil(Clock::Duration deadline) {
    {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return granted_ > 0 || interrupted_; });
        waiting_ = false;
        changed_.notify_all();
        if (interrupted_) return false;
        --granted_;
    }
    const Clock::Duration now = clock_.Now();
    if (deadline > now) clock_.Advance(deadline - now);
    return true;
}

void SteppedTickWaiter::Interrupt() {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
}

void SteppedTickWaiter::Reset() {
    std::lock_guard lock(mutex_);
    interrupted_ = false;
    granted_ = 0;
}

bool SteppedTickWaiter::RunTicks(int ticks) {
    std::unique_lock lock(mutex_);
    granted_ += ticks;
    changed_.notify_all();
    return changed_.wait_for(lock, kTickLimit, [this] { return granted_ == 0 && waiting_; });
}

void SteppedTickWaiter::Grant(int ticks) {
    std::lock_guard lock(mutex_);
    granted_ += ticks;
    changed_.notify_all();
}

bool SteppedTickWaiter::AwaitWaitingThread() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kTickLimit, [this] { return waiting_; });
}

}  // namespace tiltrix::sampling
