/*
 * Gathers what sysfs tells about one hidraw node: its directories, ids, serial number, report
 * layout and USB interface number. ReadInterfaceFacts follows the class entry to the node's
 * directory and that one's link to the HID device, then reads the attributes relative to an open
 * descriptor of the device directory. Without those directories there are no facts, while an
 * attribute that cannot be read just leaves its field unset.
 */
#include "platform/hid/hidraw/sysfs_facts.h"

#include <fcntl.h>

#include <charconv>
#include <cstdint>
#include <span>
#include <system_error>

#include "platform/hid/hidraw/hid_uevent.h"
#include "platform/hid/hidraw/hidraw_paths.h"
#include "platform/hid/hidraw/sysfs_file.h"
#include "platform/hid/hidraw/sysfs_links.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {
namespace {

constexpr int kHexBase = 16;
constexpr std::string_view kWhitespace = " \t\n";

// The number is hexadecimal and may end in whitespace: "0a\n" gives 10. For text that is all
// whitespace find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is trimmed and
// the empty check rejects it.
std::optional<int> ParseInterfaceNumber(std::string_view digits) {
    digits.remove_suffix(digits.size() - (digits.find_last_not_of(kWhitespace) + 1));
    int number = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, number, kHexBase);
    if (digits.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<std::string> NodeDirectory(const std::filesystem::path& sysRoot,
                                         std::string_view nodeName) {
    std::string classEntry = sysRoot.native();
    AppendPath(classEntry, kHidrawClassDir);
    AppendPath(classEntry, nodeName);
    return FollowLink(classEntry);
}

std::optional<InterfaceFacts> ReadInterfaceFacts(const std::filesystem::path& sysRoot,
                                                 std::string_view nodeName) {
    auto nodeDir = NodeDirectory(sysRoot, nodeName);
    if (!nodeDir) {
        return std::nullopt;
    }
    // A copy, because AppendPath changes it in place and nodeDir is still needed for the facts.
    std::string deviceLink = *nodeDir;
    AppendPath(deviceLink, kHidDeviceLink);
    auto deviceDir = FollowLink(deviceLink);
    if (!deviceDir) {
        return std::nullopt;
    }
    // Every attribute is read from this one open directory, so they all belong to one
    // device even when the node's name passes to another meanwhile.
    const UniqueFd directory(::open(deviceDir->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory.IsOpen()) {
        return std::nullopt;  // unplugged while we looked, or no directory at all
    }

    InterfaceFacts facts;
    facts.nodeDirectory = std::move(*nodeDir);
    facts.deviceDirectory = std::move(*deviceDir);
    if (const auto uevent = ReadAttributeFileAt(directory.Get(), kUeventFile)) {
        HidUevent parsed = ParseHidUevent(*uevent);
        facts.attributes = parsed.attributes;
        facts.serialNumber = std::move(parsed.serialNumber);
    }
    if (const auto descriptor = ReadAttributeFileAt(directory.Get(), kReportDescriptorFile)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor->data());
        facts.layout = ParseReportDescriptor(std::span(bytes, descriptor->size()));
        // A descriptor whose layout fails this check rules out the whole node, unlike one that
        // cannot be read, which only leaves the layout empty.
        if (!facts.layout->FitsLargestReport()) {
            return std::nullopt;
        }
    }
    // This name starts with "..", so it is looked up in the parent of the open directory.
    if (const auto number = ReadAttributeFileAt(directory.Get(), kInterfaceNumberFile)) {
        facts.usbInterfaceNumber = ParseInterfaceNumber(*number);
    }
    return facts;
}

}  // namespace tiltrix::hid
