/*
 * Lists the hidraw class directory and works out which USB device and interface each node belongs
 * to. DescribeNode resolves a node's device link and ReadInterfaceNumber decides whether its
 * parent is a USB interface. Nodes that cannot be resolved are left out, and the rest are sorted.
 */
#include "platform/hid/hidraw_enumeration.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>

#include "platform/hid/hidraw_paths.h"
#include "platform/hid/sysfs_file.h"

namespace tiltrix::hid {
namespace {

constexpr int kHexBase = 16;
constexpr std::string_view kWhitespace = " \t\n";

std::optional<int> ReadInterfaceNumber(const std::filesystem::path& usbInterfaceDir) {
    const auto text = ReadAttributeFile(usbInterfaceDir / kInterfaceNumberFile);
    if (!text) {
        return std::nullopt;
    }
    std::string_view digits = *text;
    // For "01\n" the last digit is at index 1, so one character goes. For blank text npos + 1
    // wraps to 0 and everything goes, which the empty check below catches.
    digits.remove_suffix(digits.size() - (digits.find_last_not_of(kWhitespace) + 1));
    int number = 0;
    const char* end = digits.data() + digits.size();
    // The number is hexadecimal: "0a" gives 10. Text left over after the digits makes it invalid.
    const auto [stop, error] = std::from_chars(digits.data(), end, number, kHexBase);
    if (digits.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

std::optional<HidrawNode> DescribeNode(const std::filesystem::directory_entry& classEntry) {
    std::error_code error;
    // The link is resolved first, because parent_path only cuts text and would otherwise climb the
    // class directory.
    const std::filesystem::path hidDevice =
        std::filesystem::canonical(classEntry.path() / kHidDeviceLink, error);
    if (error) {
        return std::nullopt;  // unplugged while we looked
    }
    HidrawNode node;
    node.name = classEntry.path().filename().string();
    const std::filesystem::path usbInterface = hidDevice.parent_path();
    if (const auto number = ReadInterfaceNumber(usbInterface)) {
        node.usbDevicePath = usbInterface.parent_path().string();
        node.interfaceNumber = *number;
    } else {
        node.usbDevicePath = hidDevice.string();
    }
    return node;
}

}  // namespace

std::vector<HidrawNode> ListHidrawNodes(const std::filesystem::path& sysRoot) {
    std::vector<HidrawNode> nodes;
    std::error_code error;
    // The error code keeps the iterator from throwing; a missing class directory gives an empty
    // list.
    for (std::filesystem::directory_iterator entry(sysRoot / kHidrawClassDir, error), end;
         !error && entry != end; entry.increment(error)) {
        if (auto node = DescribeNode(*entry)) {
            nodes.push_back(std::move(*node));
        }
    }
    std::sort(nodes.begin(), nodes.end(), [](const HidrawNode& a, const HidrawNode& b) {
        return std::tie(a.usbDevicePath, a.interfaceNumber, a.name) <
               std::tie(b.usbDevicePath, b.interfaceNumber, b.name);
    });
    return nodes;
}

}  // namespace tiltrix::hid
