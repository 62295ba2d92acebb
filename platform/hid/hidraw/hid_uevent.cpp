/*
 * Parses uevent text, one KEY=value pair per line, into a device's ids and serial number. Each
 * line is cut at its first '=' and only two keys are used; other lines are passed over. A
 * malformed id leaves the attributes empty without stopping the parse, so the serial number can
 * still be found.
 */
#include "platform/hid/hidraw/hid_uevent.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

#include "platform/hid/utf8_to_utf16.h"

namespace tiltrix::hid {
namespace {

constexpr std::string_view kHidIdKey = "HID_ID";
constexpr std::string_view kHidUniqKey = "HID_UNIQ";
constexpr char kKeyValueSeparator = '=';
constexpr char kHidIdFieldSeparator = ':';
constexpr int kHexBase = 16;
constexpr std::uint32_t kUsbIdMask = 0xFFFF;

std::optional<std::uint32_t> ParseHexField(std::string_view field) {
    std::uint32_t value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value, kHexBase);
    // from_chars stops quietly at the first character that is not hex, so stop must reach the end
    // or "12G4" would pass as 0x12.
    if (field.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

// HID_ID=BBBB:VVVVVVVV:PPPPPPPP, all hex; the kernel widens the USB ids to 32 bits.
std::optional<HidAttributes> ParseHidId(std::string_view value) {
    const std::size_t first = value.find(kHidIdFieldSeparator);
    const std::size_t second = value.find(kHidIdFieldSeparator, first + 1);
    // Exactly two separators are accepted. If the first is missing, first + 1 wraps to 0, which is
    // harmless because this test rejects the value before any field is cut.
    if (first == std::string_view::npos || second == std::string_view::npos ||
        value.find(kHidIdFieldSeparator, second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const auto bus = ParseHexField(value.substr(0, first));
    // In 0003:00001234:00005678 the separators are at 4 and 13, so the vendor is the 8 characters
    // from 5 and the product starts at 14.
    const auto vendor = ParseHexField(value.substr(first + 1, second - first - 1));
    const auto product = ParseHexField(value.substr(second + 1));
    // The bus must parse as well, though its value is not kept.
    if (!bus || !vendor || !product) {
        return std::nullopt;
    }
    return HidAttributes{static_cast<std::uint16_t>(*vendor & kUsbIdMask),
                         static_cast<std::uint16_t>(*product & kUsbIdMask)};
}

}  // namespace

HidUevent ParseHidUevent(std::string_view text) {
    HidUevent uevent;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        // A last line without a newline uses up the rest of the text, which ends the loop.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);

        const std::size_t separator = line.find(kKeyValueSeparator);
        if (separator == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, separator);
        const std::string_view value = line.substr(separator + 1);
        if (key == kHidIdKey) {
            // If the key is repeated the last one counts, even when it is garbled and clears
            // earlier ids.
            uevent.attributes = ParseHidId(value);
        } else if (key == kHidUniqKey) {
            uevent.serialNumber =
                value.empty() ? std::nullopt : std::optional(Utf16FromUtf8(value));
        }
    }
    return uevent;
}

}  // namespace tiltrix::hid
