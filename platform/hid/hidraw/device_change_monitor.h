#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace tiltrix::hid {

// Learns of hidraw nodes and USB devices of any class coming and going.
class DeviceChangeMonitor {
public:
    virtual ~DeviceChangeMonitor() = default;

    // Readable while notices are pending.
    virtual int Descriptor() const = 0;
    // Takes every pending notice without waiting; `notify` runs once per arrival or removal.
    virtual void ProcessPending(const std::function<void()>& notify) = 0;
};

// udev's own notices where udevd runs; where it does not (containers), the appearing and
// vanishing of their nodes in the dev directory. Null when neither can be watched.
std::unique_ptr<DeviceChangeMonitor> MakeDeviceChangeMonitor(const std::filesystem::path& devRoot,
                                                             const std::filesystem::path& runRoot);

}  // namespace tiltrix::hid
