/*
 * Keeps timers as plain map entries and runs a tick only inside Fire; the period is stored for
 * tests to read and sets nothing in motion.
 */
#include "platform/ui/testing/manual_timer_service.h"

namespace tiltrix::ui {

void ManualTimerService::Start(const void* owner, int id, std::chrono::milliseconds period,
                               std::function<void()> tick) {
    // Starting a timer again replaces both its period and its tick.
    timers_[{owner, id}] = Timer{period, std::move(tick)};
}

void ManualTimerService::Stop(const void* owner, int id) {
    timers_.erase({owner, id});
}

void ManualTimerService::StopAll(const void* owner) {
    for (auto timer = timers_.begin(); timer != timers_.end();) {
        // erase returns the following entry, as the iterator to an erased one can no longer be
        // advanced.
        timer = timer->first.first == owner ? timers_.erase(timer) : std::next(timer);
    }
}

bool ManualTimerService::IsRunning(const void* owner, int id) const {
    return timers_.contains({owner, id});
}

std::chrono::milliseconds ManualTimerService::Period(const void* owner, int id) const {
    const auto found = timers_.find({owner, id});
    // A timer can also be started with a period of zero, so IsRunning is what tells the two cases
    // apart.
    return found == timers_.end() ? std::chrono::milliseconds{0} : found->second.period;
}

bool ManualTimerService::Fire(const void* owner, int id) {
    const auto found = timers_.find({owner, id});
    if (found == timers_.end()) return false;
    // A copy: the tick may stop or restart its own timer.
    const std::function<void()> tick = found->second.tick;
    tick();
    return true;
}

}  // namespace tiltrix::ui
