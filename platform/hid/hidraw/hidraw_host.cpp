/*
 * Lists hidraw nodes from sysfs and opens them as HID devices, giving each open the facts that the
 * latest scan read at its path. A scan replaces the whole map under scannedMutex_ and an open
 * copies its entry out under it, so an open sees one scan or the other, not a mix. Change notices
 * go from the monitor through ProcessDeviceChanges to the one registered callback.
 */
#include "platform/hid/hidraw/hidraw_host.h"

#include <utility>

#include "platform/hid/hidraw/device_change_monitor.h"
#include "platform/hid/hidraw/hidraw_device.h"
#include "platform/hid/hidraw/hidraw_enumeration.h"

namespace tiltrix::hid {

// The monitor is built from the member devRoot_, as the parameter is already moved from; devRoot_
// must therefore stay declared before changeMonitor_.
HidrawHost::HidrawHost(std::filesystem::path sysRoot, std::filesystem::path devRoot,
                       std::filesystem::path runRoot, NodeIdentityReader identify,
                       std::filesystem::path procRoot)
    : sysRoot_(std::move(sysRoot)),
      devRoot_(std::move(devRoot)),
      identify_(std::move(identify)),
      procRoot_(std::move(procRoot)),
      changeMonitor_(MakeDeviceChangeMonitor(devRoot_, runRoot)) {}

// Defined here because the header only forward-declares DeviceChangeMonitor, and unique_ptr needs
// the complete type to delete it.
HidrawHost::~HidrawHost() = default;

std::vector<InterfacePath> HidrawHost::EnumerateInterfaces() {
    std::vector<InterfacePath> paths;
    std::map<InterfacePath, InterfaceFacts> scanned;
    for (HidrawNode& node : ListHidrawNodes(sysRoot_)) {
        paths.push_back((devRoot_ / node.name).string());
        scanned.emplace(paths.back(), std::move(node.facts));
    }
    // Locked only once sysfs has been read, so a slow scan does not hold up an open.
    std::lock_guard lock(scannedMutex_);
    scanned_ = std::move(scanned);
    return paths;
}

std::unique_ptr<HidDevice> HidrawHost::Open(const InterfacePath& path, OpenMode mode) {
    std::optional<InterfaceFacts> scanned;
    {
        std::lock_guard lock(scannedMutex_);
        if (const auto found = scanned_.find(path); found != scanned_.end()) {
            scanned = found->second;
        }
    }
    return OpenHidrawDevice(sysRoot_, procRoot_, path, mode, std::move(scanned), identify_);
}

void HidrawHost::SetDeviceChangeCallback(DeviceChangeCallback callback) {
    changeCallback_ = std::move(callback);
}

NoticeWaitable HidrawHost::DeviceChangeWaitable() const {
    return changeMonitor_ ? changeMonitor_->Descriptor() : -1;
}

void HidrawHost::ProcessDeviceChanges() {
    if (!changeMonitor_) {
        return;
    }
    // Notices with nobody listening are still taken, or the descriptor would stay readable.
    changeMonitor_->ProcessPending([this] {
        if (changeCallback_) {
            changeCallback_();
        }
    });
}

}  // namespace tiltrix::hid
