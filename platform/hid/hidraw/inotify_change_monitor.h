#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/hid/hidraw/device_change_monitor.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {

// Where no udevd runs, device nodes still appear in and vanish from the dev directory:
// hidraw nodes at its top, and one node per USB device of any class under bus/usb, in a
// directory per bus. Directories of that tree that appear later are watched as they come.
class InotifyChangeMonitor final : public DeviceChangeMonitor {
public:
    // Null when the dev directory cannot be watched.
    static std::unique_ptr<InotifyChangeMonitor> Create(const std::filesystem::path& devRoot);

    int Descriptor() const override { return watch_.Get(); }
    void ProcessPending(const std::function<void()>& notify) override;

private:
    // What a watched directory holds, from the top of the dev directory down.
    enum class Level { Dev, Bus, Usb, UsbBus };
    static std::optional<Level> ChildLevel(Level parent, const std::filesystem::path& name);
    struct WatchedDirectory {
        Level level;
        std::filesystem::path path;
    };

    explicit InotifyChangeMonitor(UniqueFd watch) : watch_(std::move(watch)) {}

    // Watches `path` and what already lies below it. `announce` counts the USB device
    // nodes found there as arrivals: they came with a directory that appeared only now.
    bool Adopt(const std::filesystem::path& path, Level level,
               const std::function<void()>* announce);
    void HandleEvent(int descriptor, std::uint32_t mask, const std::filesystem::path& name,
                     const std::function<void()>& notify);

    UniqueFd watch_;
    std::map<int, WatchedDirectory> directories_;
};

}  // namespace tiltrix::hid
