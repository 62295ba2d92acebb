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
    // The HID device's own directory: a replugged device gets a new one, even when its
    // node takes the old name again.
    std::filesystem::path deviceDirectory;
    std::optional<HidAttributes> attributes;
    std::optional<std::u16string> serialNumber;
    std::optional<ReportLayout> layout;
};

// Nothing when the node has no sysfs entry, which is how an unplugged device looks, and
// when its descriptor claims reports longer than any node moves: such a device is refused
// as if absent.
std::optional<InterfaceFacts> ReadInterfaceFacts(const std::filesystem::path& sysRoot,
                                                 std::string_view nodeName);

// The node's HID device directory as it is now; nothing once the device is gone.
std::optional<std::filesystem::path> HidDeviceDirectory(const std::filesystem::path& sysRoot,
                                                        std::string_view nodeName);

}  // namespace tiltrix::hid
