/*
 * Converts between a byte and its two-digit text by nibble arithmetic, without keeping any state.
 */
#include "regmodel/hex_byte.h"

#include <system_error>

namespace tiltrix {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

std::uint8_t NibbleOf(char16_t c) {
    // The mask comes before the range checks, so U+3541 counts as 'A' and gives 10.
    const unsigned low = static_cast<unsigned>(c) & 0xFFu;
    if (low >= '0' && low <= '9') {
        return static_cast<std::uint8_t>(low - '0');
    }
    if (low >= 'A' && low <= 'F') {
        return static_cast<std::uint8_t>(low - 'A' + 10);
    }
    return 0;
}

}  // namespace

std::uint8_t ParseHexByte(std::u16string_view text) {
    if (text.empty()) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    }
    const std::uint8_t high = NibbleOf(text[0]);
    // A lone character stays the high nibble: "7" gives 0x70, not 0x07.
    const std::uint8_t low = text.size() > 1 ? NibbleOf(text[1]) : 0;
    return static_cast<std::uint8_t>((high << 4) | low);
}

std::u16string FormatHexByte(std::uint8_t value) {
    return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
}

}  // namespace tiltrix
