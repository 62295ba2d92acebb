#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/tiltrix/json_object.h"

namespace tiltrix::cli {

// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The text as it may reach a terminal: control characters and the characters that reorder
// or break lines (escape sequences, CR, DEL, C1 controls, bidirectional overrides) as
// "\x1B" or "\u202E", and bytes that are not UTF-8 as "\xFF". Whatever a module or another
// program names itself goes through here before it is printed as text; JSON escapes its own.
std::string PrintableText(std::string_view text);
// A module's own text (its serial), printable.
std::string PrintableText(std::u16string_view text);

// "0x%.2X"
std::string RegisterByte(std::uint8_t value);

}  // namespace tiltrix::cli
