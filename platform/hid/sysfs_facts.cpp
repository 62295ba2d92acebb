#include "platform/hid/sysfs_facts.h"

#include <cstdint>
#include <span>
#include <system_error>

#include "platform/hid/hid_uevent.h"
#include "platform/hid/hidraw_paths.h"
#include "platform/hid/sysfs_file.h"

namespace tiltrix::hid {

std::optional<InterfaceFacts> ReadInterfaceFacts(const std::filesystem::path& sysRoot,
                                                 std::string_view nodeName) {
    const std::filesystem::path deviceDir = sysRoot / kHidrawClassDir / nodeName / kHidDeviceLink;
    std::error_code error;
    if (!std::filesystem::is_directory(deviceDir, error)) {
        return std::nullopt;
    }

    InterfaceFacts facts;
    if (const auto uevent = ReadAttributeFile(deviceDir / kUeventFile)) {
        HidUevent parsed = ParseHidUevent(*uevent);
        facts.attributes = parsed.attributes;
        facts.serialNumber = std::move(parsed.serialNumber);
    }
    if (const auto descriptor = ReadAttributeFile(deviceDir / kReportDescriptorFile)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor->data());
        facts.layout = ParseReportDescriptor(std::span(bytes, descriptor->size()));
    }
    return facts;
}

}  // namespace tiltrix::hid
