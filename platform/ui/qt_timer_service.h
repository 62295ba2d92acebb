/*
 * Holds one Qt timer for each pair of owner address and id.
 */
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "platform/ui/timer_service.h"

class QTimer;

namespace tiltrix::ui {

// Window timers on the Qt event loop.
class QtTimerService final : public TimerService {
public:
    // Constructor and destructor are defined in the .cpp file, where QTimer is a complete type, as
    // destroying the map's unique_ptrs requires.
    QtTimerService();
    ~QtTimerService() override;

    void Start(const void* owner, int id, std::chrono::milliseconds period,
               std::function<void()> tick) override;
    void Stop(const void* owner, int id) override;
    void StopAll(const void* owner) override;

private:
    std::map<std::pair<const void*, int>, std::unique_ptr<QTimer>> timers_;
};

}  // namespace tiltrix::ui
