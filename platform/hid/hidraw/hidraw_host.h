#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/hid/hid_host.h"
#include "platform/hid/hidraw/node_identity.h"
#include "platform/hid/hidraw/sysfs_facts.h"

namespace tiltrix::hid {

class DeviceChangeMonitor;

// The HID host on Linux: facts from sysfs, reports through the hidraw nodes, a session's
// holder from /proc. The roots and the way an open node is asked who it is are
// parameters, so that tests can point the backend at a tree of their own.
class HidrawHost final : public HidHost {
public:
    explicit HidrawHost(std::filesystem::path sysRoot = "/sys",
                        std::filesystem::path devRoot = "/dev",
                        std::filesystem::path runRoot = "/run",
                        NodeIdentityReader identify = ReadHidrawIdentity,
                        std::filesystem::path procRoot = "/proc");
    ~HidrawHost() override;

    std::vector<InterfacePath> EnumerateInterfaces() override;
    std::unique_ptr<HidDevice> Open(const InterfacePath& path, OpenMode mode) override;

    void SetDeviceChangeCallback(DeviceChangeCallback callback) override;
    NoticeWaitable DeviceChangeWaitable() const override;
    void ProcessDeviceChanges() override;

private:
    std::filesystem::path sysRoot_;
    std::filesystem::path devRoot_;
    NodeIdentityReader identify_;
    // What the last scan read at each path: a node opened there must still have its ids,
    // and while the node is still the device the scan read, an open reads nothing again.
    std::mutex scannedMutex_;
    std::map<InterfacePath, InterfaceFacts> scanned_;
    std::filesystem::path procRoot_;
    std::unique_ptr<DeviceChangeMonitor> changeMonitor_;
    DeviceChangeCallback changeCallback_;
};

}  // namespace tiltrix::hid
