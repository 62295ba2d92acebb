#pragma once

#include <memory>

#include "platform/hid/hidraw/device_change_monitor.h"

struct udev;
struct udev_monitor;

namespace tiltrix::hid {

// Add and remove events of hidraw nodes and of USB devices of any class (a tool looks for
// modules again on every device change, a memory stick's included) as udevd announces them, after
// its rules have run (so the node's permissions are already set when a tool hears of it).
class UdevChangeMonitor final : public DeviceChangeMonitor {
public:
    // Null when the netlink socket cannot be set up.
    static std::unique_ptr<UdevChangeMonitor> Create();
    ~UdevChangeMonitor() override;

    int Descriptor() const override;
    void ProcessPending(const std::function<void()>& notify) override;

private:
    UdevChangeMonitor(udev* context, udev_monitor* monitor);

    udev* context_;
    udev_monitor* monitor_;
};

}  // namespace tiltrix::hid
