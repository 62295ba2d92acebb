#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tiltrix {

// Two-digit hexadecimal text to a byte, leniently: the first character gives the high
// nibble, the second the low one; '0'-'9' and 'A'-'F' count, anything else (lower case
// and a missing second character included) counts as 0, and characters after the second
// are ignored. Only the low eight bits of each character are looked at.
// An empty text throws std::system_error carrying std::errc::invalid_argument.
std::uint8_t ParseHexByte(std::u16string_view text);

// Two upper-case hexadecimal digits, no prefix.
std::u16string FormatHexByte(std::uint8_t value);

}  // namespace tiltrix
