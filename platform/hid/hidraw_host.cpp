/*
 * Serves as the hidraw backend: it enumerates nodes, opens them and passes on device change
 * notices. Each enumeration replaces the remembered attributes, and Open hands the ones found for
 * its path to OpenHidrawDevice. For changes, a loop watches DeviceChangeDescriptor and calls
 * ProcessDeviceChanges, which runs the callback.
 */
#include "platform/hid/hidraw_host.h"

#include <utility>

#include "platform/hid/device_change_monitor.h"
#include "platform/hid/hidraw_device.h"
#include "platform/hid/hidraw_enumeration.h"
#include "platform/hid/sysfs_facts.h"

namespace tiltrix::hid {

// The monitor is made from the member devRoot_, as the parameter has been moved from by then.
// Members initialise in declaration order, so devRoot_ must be declared before changeMonitor_.
HidrawHost::HidrawHost(std::filesystem::path sysRoot, std::filesystem::path devRoot,
                       std::filesystem::path runRoot, NodeIdentityReader identify,
                       std::filesystem::path procRoot)
    : sysRoot_(std::move(sysRoot)),
      devRoot_(std::move(devRoot)),
      identify_(std::move(identify)),
      procRoot_(std::move(procRoot)),
      changeMonitor_(MakeDeviceChangeMonitor(devRoot_, runRoot)) {}

HidrawHost::~HidrawHost() = default;

std::vector<InterfacePath> HidrawHost::EnumerateInterfaces() {
    std::vector<InterfacePath> paths;
    // Filled aside and swapped in at the end, so the lock is not held during the sysfs reads.
    std::map<InterfacePath, HidAttributes> described;
    for (const HidrawNode& node : ListHidrawNodes(sysRoot_)) {
        const auto facts = ReadInterfaceFacts(sysRoot_, node.name);
        if (!facts) {
            continue;  // gone meanwhile, or refused
        }
        paths.push_back((devRoot_ / node.name).string());
        if (facts->attributes) {
            // A node without attributes is still listed, just not remembered.
            described.emplace(paths.back(), *facts->attributes);
        }
    }
    std::lock_guard lock(describedMutex_);
    described_ = std::move(described);
    return paths;
}

std::unique_ptr<HidDevice> HidrawHost::Open(const InterfacePath& path, OpenMode mode) {
    // Copied out under the lock, so that opening happens without it. It stays empty for a path the
    // latest enumeration did not describe.
    std::optional<HidAttributes> described;
    {
        std::lock_guard lock(describedMutex_);
        if (const auto found = described_.find(path); found != described_.end()) {
            described = found->second;
        }
    }
    return OpenHidrawDevice(sysRoot_, procRoot_, path, mode, described, identify_);
}

void HidrawHost::SetDeviceChangeCallback(DeviceChangeCallback callback) {
    changeCallback_ = std::move(callback);
}

int HidrawHost::DeviceChangeDescriptor() const {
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
