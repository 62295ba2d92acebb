/*
 * Converts module text between UTF-16 and UTF-8 and formats text and register values for printing.
 */
#include "tools/tiltrix/text_output.h"

#include <cstdio>

#include "modulelink/utf8_text.h"
#include "platform/hid/utf8_to_utf16.h"

namespace tiltrix::cli {

std::string ToUtf8(std::u16string_view text) {
    return Utf8FromUtf16(text);
}

std::u16string FromUtf8(std::string_view text) {
    return hid::Utf16FromUtf8(text);
}

std::string PrintableText(std::u16string_view text) {
    // The UTF-8 string selects the overload from the platform header, so this does not recurse.
    return PrintableText(ToUtf8(text));
}

std::string RegisterByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%.2X", value);
    return text;
}

}  // namespace tiltrix::cli
