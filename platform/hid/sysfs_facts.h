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
    std::optional<HidAttributes> attributes;
    std::optional<std::u16string> serialNumber;
    std::optional<ReportLayout> layout;
};

// Nothing when the node has no sysfs entry, which is how an unplugged device looks.
std::optional<InterfaceFacts> ReadInterfaceFacts(const std::filesystem::path& sysRoot,
                                                 std::string_view nodeName);

}  // namespace tiltrix::hid
