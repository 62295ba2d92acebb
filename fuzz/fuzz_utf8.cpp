// Serial numbers arrive as UTF-8 from sysfs: any bytes. Well-formed text round-trips,
// and what comes out of broken text is well-formed itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/hid/utf8_to_utf16.h"

using tiltrix::fuzz::Check;

namespace {

// The harness's own reading of well-formed UTF-8, written apart from the decoder under
// test so that the two cannot share a mistake.
std::optional<std::u32string> StrictCodePoints(std::string_view text) {
    std::u32string points;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t point = 0;
        // The smallest code point that needs this length. It refuses overlong forms: C0 80 yields
        // point 0, below the 0x80 that two bytes require.
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            point = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            point = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            point = lead & 0x07u;
            least = 0x10000;
        } else {
            // A continuation byte (80 to BF) cannot start a character, and F8 or above starts
            // none.
            return std::nullopt;
        }
        // Must come before the loop, which reads up to length - 1 bytes past the lead.
        if (at + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        // These can only be judged on the finished point: F4 90 80 80 has a valid shape but gives
        // 0x110000, and ED A0 80 gives the surrogate 0xD800.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;
        }
        points.push_back(point);
        at += length;
    }
    return points;
}

// Relies on StrictCodePoints having refused surrogates and points above 0x10FFFF, so it has no
// failure case.
std::u16string Utf16Of(const std::u32string& points) {
    std::u16string units;
    for (const char32_t point : points) {
        if (point < 0x10000) {
            units.push_back(static_cast<char16_t>(point));
        } else {
            // U+1F600 leaves 0xF600 after the subtraction: its upper ten bits, 0x3D, give D83D and
            // its lower ten, 0x200, give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

// UTF-16 back to UTF-8; false for a lone surrogate, which well-formed output never has.
bool Utf8Of(std::u16string_view units, std::string& text) {
    for (std::size_t at = 0; at < units.size(); ++at) {
        char32_t point = units[at];
        // A low surrogate seen here is alone, because a paired one is consumed together with its
        // high half below.
        if (point >= 0xDC00 && point <= 0xDFFF) return false;
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (at + 1 == units.size() || units[at + 1] < 0xDC00 || units[at + 1] > 0xDFFF) {
                return false;
            }
            // The increment steps over the low half, so the loop goes on after the pair.
            point = 0x10000 + ((point - 0xD800) << 10) + (units[++at] - 0xDC00u);
        }
        // Always picks the shortest form, which StrictCodePoints demands when it reads this text
        // back.
        if (point < 0x80) {
            text += static_cast<char>(point);
        } else if (point < 0x800) {
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            text += static_cast<char>(0xE0 | (point >> 12));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (point >> 18));
            text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::u16string decoded = tiltrix::hid::Utf16FromUtf8(text);

    // For broken input only the checks below apply, as they do not prescribe what the decoder puts
    // in place of bad bytes.
    if (const auto points = StrictCodePoints(text)) {
        Check(decoded == Utf16Of(*points), "well-formed UTF-8 decodes to its code points");
    }
    std::string back;
    // This call also fills `back`, so it has to precede the two checks that read it.
    Check(Utf8Of(decoded, back), "the decoded text is well-formed UTF-16");
    Check(StrictCodePoints(back).has_value(), "and so is its UTF-8");
    Check(tiltrix::hid::Utf16FromUtf8(back) == decoded, "decoded text round-trips");
    return 0;
}
