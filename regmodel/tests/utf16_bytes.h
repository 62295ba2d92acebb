#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tiltrix {

// The text as a file holds it in UTF-16 little-endian, without a byte-order mark.
inline std::vector<std::uint8_t> Utf16Le(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

}  // namespace tiltrix
