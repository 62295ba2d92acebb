#pragma once

#include <filesystem>
#include <memory>

#include "platform/hid/device_change_monitor.h"
#include "platform/hid/unique_fd.h"

namespace tiltrix::hid {

// Where no udevd runs, hidraw nodes still appear in and vanish from the dev directory.
class InotifyChangeMonitor final : public DeviceChangeMonitor {
public:
    // Null when the directory cannot be watched.
    static std::unique_ptr<InotifyChangeMonitor> Create(const std::filesystem::path& devRoot);

    int Descriptor() const override { return watch_.Get(); }
    void ProcessPending(const std::function<void()>& notify) override;

private:
    explicit InotifyChangeMonitor(UniqueFd watch) : watch_(std::move(watch)) {}

    UniqueFd watch_;
};

}  // namespace tiltrix::hid
