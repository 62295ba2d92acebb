#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hid/hid_host.h"
#include "platform/hid/report_descriptor.h"

namespace tiltrix::hid {

// What sysfs tells about a hidraw node without opening it. Each fact is missing on its
// own when its attribute cannot be read or makes no sense.
struct InterfaceFacts {
    // Where the node's class entry leads: the node's own directory inside its HID
    // device's. A replugged device gets new ones, even when its node takes the old name
    // again, so while a node leads to the same directory, its facts stand.
    std::string nodeDirectory;
    // The HID device's own directory, below the USB interface's when it is on USB.
    std::string deviceDirectory;
    std::optional<HidAttributes> attributes;
    std::optional<std::u16string> serialNumber;
    std::optional<ReportLayout> layout;
    // From the USB interface directory above the HID device; nothing when it is not on USB.
    std::optional<int> usbInterfaceNumber;
};

// Nothing when the node has no sysfs entry, which is how an unplugged device looks, and
// when its descriptor claims reports longer than any node moves: such a device is refused
// as if absent.
std::optional<InterfaceFacts> ReadInterfaceFacts(const std::filesystem::path& sysRoot,
                                                 std::string_view nodeName);

// Where the node's class entry leads now; nothing once the device is gone.
std::optional<std::string> NodeDirectory(const std::filesystem::path& sysRoot,
                                         std::string_view nodeName);

}  // namespace tiltrix::hid
