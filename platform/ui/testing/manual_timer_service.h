#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "platform/ui/timer_service.h"

namespace tiltrix::ui {

// Timers for tests: nothing ticks until the test fires a timer.
class ManualTimerService final : public TimerService {
public:
    void Start(const void* owner, int id, std::chrono::milliseconds period,
               std::function<void()> tick) override;
    void Stop(const void* owner, int id) override;
    void StopAll(const void* owner) override;

    bool IsRunning(const void* owner, int id) const;
    std::chrono::milliseconds Period(const void* owner, int id) const;
    // Delivers one tick; returns false when the timer is not running.
    bool Fire(const void* owner, int id);

private:
    struct Timer {
        std::chrono::milliseconds period;
        std::function<void()> tick;
    };
    std::map<std::pair<const void*, int>, Timer> timers_;
};

}  // namespace tiltrix::ui
