#pragma once

#include <chrono>
#include <functional>

namespace tiltrix::ui {

// Window timers by owner and id. The real service runs them on the Qt event loop, so a
// tick never interrupts a handler; tests fire them by hand.
class TimerService {
public:
    virtual ~TimerService() = default;
    // Starts the timer, or restarts it with the new period when it runs.
    virtual void Start(const void* owner, int id, std::chrono::milliseconds period,
                       std::function<void()> tick) = 0;
    virtual void Stop(const void* owner, int id) = 0;
    virtual void StopAll(const void* owner) = 0;
};

}  // namespace tiltrix::ui
