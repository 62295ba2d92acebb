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

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The length of the UTF-8 sequence starting at `at` and its code point, or 0 when the bytes
// there are no well-formed sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
    return length;
}

// C0 and C1 controls, DEL, the line and paragraph separators, and the marks, embeddings,
// overrides and isolates that make a terminal show text in another order than it has.
bool MustEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendHex(std::string& out, char32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, at, codePoint);
        if (length == 0) {
            out += "\\x";
            AppendHex(out, static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        if (!MustEscape(codePoint)) {
            out.append(text.substr(at, length));
        } else if (codePoint < 0x80) {
            out += "\\x";
            AppendHex(out, codePoint, 2);
        } else {
            out += "\\u";
            AppendHex(out, codePoint, 4);
        }
        at += length;
    }
    return out;
}

std::string PrintableText(std::u16string_view text) {
    return PrintableText(ToUtf8(text));
}

std::string RegisterByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%.2X", value);
    return text;
}

}  // namespace tiltrix::cli
