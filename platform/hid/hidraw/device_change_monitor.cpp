/*
 * Chooses the source of device notices once, at creation: udev if its control file exists under
 * runRoot and its monitor can be made, otherwise inotify on devRoot.
 */
#include "platform/hid/hidraw/device_change_monitor.h"

#include <system_error>

#include "platform/hid/hidraw/hidraw_paths.h"
#include "platform/hid/hidraw/inotify_change_monitor.h"
#include "platform/hid/hidraw/udev_change_monitor.h"

namespace tiltrix::hid {

std::unique_ptr<DeviceChangeMonitor> MakeDeviceChangeMonitor(const std::filesystem::path& devRoot,
                                                             const std::filesystem::path& runRoot) {
    std::error_code error;
    // With the error argument, a failed lookup counts as absent instead of throwing.
    if (std::filesystem::exists(runRoot / kUdevControlFile, error)) {
        if (auto monitor = UdevChangeMonitor::Create()) {
            return monitor;
        }
    }
    return InotifyChangeMonitor::Create(devRoot);
}

}  // namespace tiltrix::hid
