#include <QMetaObject>

#include "platform/ui/dialog_impl.h"
#include "platform/ui/timer_service.h"

namespace tiltrix::ui {

void Dialog::SetTimer(int timerId, std::chrono::milliseconds period) {
    services_.timers.Start(this, timerId, period, [this, timerId] {
        impl_->RunHandler([this, timerId] { OnTimer(timerId); });
    });
}

void Dialog::KillTimer(int timerId) {
    services_.timers.Stop(this, timerId);
}

void Dialog::ReceiveDeviceChanges() {
    if (impl_->deviceChanges) return;
    impl_->deviceChanges = SubscribeToDeviceChanges(
        services_.hidHost, [impl = impl_.get()] { impl->PostDeviceChange(); });
}

void Dialog::Impl::PostDeviceChange() {
    // Queued on the window's own thread: the notice is handled when the event loop next
    // runs, never inside the code that caused it. The window as context drops it when the
    // window is gone.
    QMetaObject::invokeMethod(
        &owner_, [this] { DeliverDeviceChange(); }, Qt::QueuedConnection);
}

void Dialog::Impl::DeliverDeviceChange() {
    if (destroying_) return;
    // A handler that runs an event loop of its own (a message box, a modal window) must not
    // find OnDeviceChange running in the middle of it.
    if (handlerDepth_ > 0) {
        ++deferredNotices_;
        return;
    }
    RunHandler([this] { owner_.OnDeviceChange(); });
}

void Dialog::Impl::ReleaseDeferredNotices() {
    for (; deferredNotices_ > 0; --deferredNotices_) PostDeviceChange();
}

}  // namespace tiltrix::ui
