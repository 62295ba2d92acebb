#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/printable_text.h"
#include "tools/tiltrix/json_object.h"

namespace tiltrix::cli {

// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Whatever a module or another program names itself is printed through PrintableText.
using tiltrix::PrintableText;
// A module's own text (its serial), printable.
std::string PrintableText(std::u16string_view text);

// "0x%.2X"
std::string RegisterByte(std::uint8_t value);

}  // namespace tiltrix::cli
