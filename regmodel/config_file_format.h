#pragma once

#include <cstddef>
#include <string_view>

#include "regmodel/register_image.h"

namespace tiltrix {

// A configuration file (*.cfg) is UTF-16 little-endian text without a byte-order mark:
// one line per configuration register 0x0B to 0x15, each the value as two upper-case
// hexadecimal digits followed by CR LF. No header, no checksum, no version.
inline constexpr std::size_t kConfigLineCount = kConfigRegisterCount;
inline constexpr std::u16string_view kConfigLineEnd = u"\r\n";
inline constexpr char16_t kConfigLineFeed = u'\n';
inline constexpr std::size_t kConfigFileSize = kConfigLineCount * (2 + kConfigLineEnd.size()) * 2;

}  // namespace tiltrix
