/*
 * Joins two HID hosts into one. Enumeration lists both, Open picks one by the path, and the change
 * callback is given to both. Their waitables are combined into one, so a wake does not say which
 * host has news and ProcessDeviceChanges asks both.
 */
#include "platform/hid/system_hid_host.h"

#include "platform/hid/os_hid_host.h"
#include "platform/hid/served/served_hid_host.h"
#include "platform/hid/served/served_paths.h"

namespace tiltrix::hid {

SystemHidHost::SystemHidHost()
    : SystemHidHost(MakeOperatingSystemHidHost(), std::make_unique<ServedHidHost>()) {}

// The parameters are empty once moved, so the waitables are read through the members. Both hosts
// must be non-null and must stay declared before `changes_`.
SystemHidHost::SystemHidHost(std::unique_ptr<HidHost> system, std::unique_ptr<HidHost> served)
    : system_(std::move(system)),
      served_(std::move(served)),
      changes_({system_->DeviceChangeWaitable(), served_->DeviceChangeWaitable()}) {}

SystemHidHost::~SystemHidHost() = default;

std::vector<InterfacePath> SystemHidHost::EnumerateInterfaces() {
    // Real modules first: a tool that takes the first module takes real hardware.
    auto paths = system_->EnumerateInterfaces();
    auto served = served_->EnumerateInterfaces();
    paths.insert(paths.end(), served.begin(), served.end());
    return paths;
}

std::unique_ptr<HidDevice> SystemHidHost::Open(const InterfacePath& path, OpenMode mode) {
    return IsServedPath(path) ? served_->Open(path, mode) : system_->Open(path, mode);
}

void SystemHidHost::SetDeviceChangeCallback(DeviceChangeCallback callback) {
    // The first host gets a copy, because the move below leaves `callback` unusable.
    system_->SetDeviceChangeCallback(callback);
    served_->SetDeviceChangeCallback(std::move(callback));
}

NoticeWaitable SystemHidHost::DeviceChangeWaitable() const {
    return changes_.Waitable();
}

void SystemHidHost::ProcessDeviceChanges() {
    system_->ProcessDeviceChanges();
    served_->ProcessDeviceChanges();
    // Rearmed last, after both hosts have handled what was pending.
    changes_.Rearm();
}

}  // namespace tiltrix::hid
