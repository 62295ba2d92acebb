/*
 * Collects what sysfs holds about the HID device behind a hidraw node. The node name is resolved
 * to the device's directory first, and the uevent and report descriptor are then read from there.
 * A missing directory or an oversized report gives nothing at all, while an unreadable attribute
 * only leaves its own facts empty.
 */
#include "platform/hid/sysfs_facts.h"

#include <cstdint>
#include <span>
#include <system_error>

#include "platform/hid/hid_uevent.h"
#include "platform/hid/hidraw_paths.h"
#include "platform/hid/sysfs_file.h"

namespace tiltrix::hid {

std::optional<std::filesystem::path> HidDeviceDirectory(const std::filesystem::path& sysRoot,
                                                        std::string_view nodeName) {
    std::error_code error;
    // Resolves the links to the device's real path, which is what tells a replugged device from
    // the earlier one. A missing entry arrives in `error` instead of as an exception.
    auto directory =
        std::filesystem::canonical(sysRoot / kHidrawClassDir / nodeName / kHidDeviceLink, error);
    if (error || !std::filesystem::is_directory(directory, error)) {
        return std::nullopt;
    }
    return directory;
}

std::optional<InterfaceFacts> ReadInterfaceFacts(const std::filesystem::path& sysRoot,
                                                 std::string_view nodeName) {
    auto deviceDir = HidDeviceDirectory(sysRoot, nodeName);
    if (!deviceDir) {
        return std::nullopt;
    }

    InterfaceFacts facts;
    // Both attributes are read below this resolved path, not through the node name, which may pass
    // to another device meanwhile.
    facts.deviceDirectory = std::move(*deviceDir);
    if (const auto uevent = ReadAttributeFile(facts.deviceDirectory / kUeventFile)) {
        HidUevent parsed = ParseHidUevent(*uevent);
        facts.attributes = parsed.attributes;
        facts.serialNumber = std::move(parsed.serialNumber);
    }
    if (const auto descriptor = ReadAttributeFile(facts.deviceDirectory / kReportDescriptorFile)) {
        // The descriptor is binary and may contain zero bytes, so its length comes from the
        // string's size.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor->data());
        facts.layout = ParseReportDescriptor(std::span(bytes, descriptor->size()));
        if (!facts.layout->FitsLargestReport()) {
            return std::nullopt;
        }
    }
    return facts;
}

}  // namespace tiltrix::hid
