/*
 * Turns udev's netlink announcements into bare change notices. Create builds a udev context and a
 * filtered monitor and hands both to the object, which holds them until its destructor. A caller
 * waits on Descriptor and then calls ProcessPending, which drains the queue and calls notify once
 * for each add or remove event.
 */
#include "platform/hid/hidraw/udev_change_monitor.h"

#include <libudev.h>

#include <string_view>

namespace tiltrix::hid {
namespace {

constexpr const char* kUdevEventSource = "udev";
constexpr const char* kHidrawSubsystem = "hidraw";
// Whole USB devices only: their interfaces would make one plug several notices more.
constexpr const char* kUsbSubsystem = "usb";
constexpr const char* kUsbDeviceType = "usb_device";
constexpr std::string_view kAddAction = "add";
constexpr std::string_view kRemoveAction = "remove";

bool IsArrivalOrRemoval(udev_device* device) {
    // Other actions, such as change or bind, do not count. The comparison is by content, since one
    // side is a string_view.
    const char* action = udev_device_get_action(device);
    return action != nullptr && (action == kAddAction || action == kRemoveAction);
}

}  // namespace

std::unique_ptr<UdevChangeMonitor> UdevChangeMonitor::Create() {
    udev* context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    // The filters go in before receiving is enabled. They add up: a device passes when it fits
    // either one.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, kUdevEventSource);
    if (monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, kHidrawSubsystem, nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, kUsbSubsystem, kUsbDeviceType) <
            0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        // The monitor may be null here, which udev_monitor_unref accepts.
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevChangeMonitor>(new UdevChangeMonitor(context, monitor));
}

UdevChangeMonitor::UdevChangeMonitor(udev* context, udev_monitor* monitor)
    : context_(context), monitor_(monitor) {}

UdevChangeMonitor::~UdevChangeMonitor() {
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

int UdevChangeMonitor::Descriptor() const {
    return udev_monitor_get_fd(monitor_);
}

void UdevChangeMonitor::ProcessPending(const std::function<void()>& notify) {
    // The monitor's socket does not block: a null device means nothing is left.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        // The action text belongs to the device, so it is judged before the unref.
        const bool changed = IsArrivalOrRemoval(device);
        udev_device_unref(device);
        if (changed) {
            notify();
        }
    }
}

}  // namespace tiltrix::hid
