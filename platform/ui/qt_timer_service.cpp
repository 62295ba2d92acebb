#include "platform/ui/qt_timer_service.h"

#include <QTimer>

namespace tiltrix::ui {

QtTimerService::QtTimerService() = default;
QtTimerService::~QtTimerService() = default;

void QtTimerService::Start(const void* owner, int id, std::chrono::milliseconds period,
                           std::function<void()> tick) {
    std::unique_ptr<QTimer>& timer = timers_[{owner, id}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
    } else {
        timer->stop();
        QObject::disconnect(timer.get(), &QTimer::timeout, nullptr, nullptr);
    }
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
    timer->start(period);
}

void QtTimerService::Stop(const void* owner, int id) {
    // The timer object stays: the tick that stops it may be running inside its signal. It
    // goes with its owner's StopAll.
    if (const auto found = timers_.find({owner, id}); found != timers_.end()) {
        found->second->stop();
    }
}

void QtTimerService::StopAll(const void* owner) {
    for (auto timer = timers_.begin(); timer != timers_.end();) {
        timer = timer->first.first == owner ? timers_.erase(timer) : std::next(timer);
    }
}

}  // namespace tiltrix::ui
