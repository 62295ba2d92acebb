#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/hid/hidraw/sysfs_facts.h"

namespace tiltrix::hid {

struct HidrawNode {
    std::string name;           // hidrawN
    std::string usbDevicePath;  // the HID device's own path when it is not on USB
    int interfaceNumber = -1;   // -1 when it is not on USB
    InterfaceFacts facts;
};

// The hidraw nodes sysfs lists with their facts, each read once, by USB device path, then
// interface number, then name: hidrawN numbers follow plug history, these do not. Nodes
// whose facts cannot be read are left out.
std::vector<HidrawNode> ListHidrawNodes(const std::filesystem::path& sysRoot);

}  // namespace tiltrix::hid
