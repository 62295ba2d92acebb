#include "platform/text/printable_text.h"

#include "platform/text/utf8_scan.h"

namespace tiltrix {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// C0 and C1 controls, DEL; the Arabic letter mark, the zero-width space, joiners and marks,
// the line and paragraph separators, embeddings, overrides, the word joiner, the invisible
// operators and isolates, the old shaping controls, and the zero-width no-break space.
bool MustEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF;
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
        const std::size_t length = Utf8SequenceAt(text, at, codePoint);
        if (length == 0) {
            out += "\\x";
            AppendHex(out, static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        if (codePoint == '\\') {
            out += "\\\\";
        } else if (!MustEscape(codePoint)) {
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

}  // namespace tiltrix
