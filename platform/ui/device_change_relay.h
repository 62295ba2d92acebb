#pragma once

#include <functional>
#include <memory>

namespace tiltrix::hid {
class HidHost;
}

namespace tiltrix::ui {

class DeviceChangeRelay;

// One window's claim on a HID host's device notices; ends when destroyed. A host has one
// callback, yet every window that asks hears every notice (a tool's main window and its
// modal window alike), so the windows of one host share a relay that holds the callback
// while any of them listens and watches the host's descriptor on the Qt event loop.
class DeviceChangeSubscription {
public:
    DeviceChangeSubscription(std::shared_ptr<DeviceChangeRelay> relay, int token);
    ~DeviceChangeSubscription();
    DeviceChangeSubscription(const DeviceChangeSubscription&) = delete;
    DeviceChangeSubscription& operator=(const DeviceChangeSubscription&) = delete;

private:
    std::shared_ptr<DeviceChangeRelay> relay_;
    int token_;
};

// receiver runs on the thread the host calls back on, once for every notice. Call from the
// GUI thread.
std::unique_ptr<DeviceChangeSubscription> SubscribeToDeviceChanges(hid::HidHost& host,
                                                                   std::function<void()> receiver);

}  // namespace tiltrix::ui
