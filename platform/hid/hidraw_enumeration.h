#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tiltrix::hid {

struct HidrawNode {
    std::string name;           // hidrawN
    std::string usbDevicePath;  // the HID device's own path when it is not on USB
    int interfaceNumber = -1;   // -1 when it is not on USB
};

// The hidraw nodes sysfs lists, by USB device path, then interface number, then name:
// hidrawN numbers follow plug history, these do not.
std::vector<HidrawNode> ListHidrawNodes(const std::filesystem::path& sysRoot);

}  // namespace tiltrix::hid
