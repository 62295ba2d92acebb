/*
 * Turns UTF-8 into UTF-16 in one pass. At each offset the lead byte fixes the sequence's length
 * and the lowest value that length may carry, the continuation bytes add six bits each, and the
 * result is range-checked before it is written as one or two units. A failed decode gives no code
 * point, and the loop then moves on by a single byte.
 */
#include "platform/hid/utf8_to_utf16.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tiltrix::hid {
namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';
constexpr char32_t kLargestCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighSurrogateBase = 0xD800;
constexpr char16_t kLowSurrogateBase = 0xDC00;
constexpr std::uint8_t kContinuationMask = 0xC0;
constexpr std::uint8_t kContinuationTag = 0x80;
constexpr std::uint8_t kContinuationPayload = 0x3F;
constexpr unsigned kContinuationBits = 6;
constexpr char32_t kTenBitMask = 0x3FF;

struct SequenceStart {
    std::size_t length;
    char32_t leadBits;
    char32_t smallestCodePoint;  // anything below is an overlong encoding
};

std::optional<SequenceStart> ClassifyLeadByte(std::uint8_t lead) {
    if (lead < 0x80) {
        return SequenceStart{1, lead, 0};
    }
    if ((lead & 0xE0) == 0xC0) {
        return SequenceStart{2, static_cast<char32_t>(lead & 0x1F), 0x80};
    }
    if ((lead & 0xF0) == 0xE0) {
        return SequenceStart{3, static_cast<char32_t>(lead & 0x0F), 0x800};
    }
    if ((lead & 0xF8) == 0xF0) {
        return SequenceStart{4, static_cast<char32_t>(lead & 0x07), kFirstSupplementary};
    }
    // Continuation bytes (0x80 to 0xBF) and 0xF8 upwards cannot start a sequence.
    return std::nullopt;
}

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

std::optional<Decoded> DecodeAt(std::string_view text, std::size_t offset) {
    const auto start = ClassifyLeadByte(static_cast<std::uint8_t>(text[offset]));
    // The subtraction cannot wrap, because the caller keeps `offset` below the size.
    if (!start || text.size() - offset < start->length) {
        return std::nullopt;
    }
    char32_t codePoint = start->leadBits;
    for (std::size_t i = 1; i < start->length; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[offset + i]);
        if ((byte & kContinuationMask) != kContinuationTag) {
            return std::nullopt;
        }
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint =
            (codePoint << kContinuationBits) | static_cast<char32_t>(byte & kContinuationPayload);
    }
    const bool surrogate = codePoint >= kFirstSurrogate && codePoint <= kLastSurrogate;
    // C0 80 decodes to 0, below 0x80, and F4 90 80 80 to 0x110000; both are refused here.
    if (codePoint < start->smallestCodePoint || codePoint > kLargestCodePoint || surrogate) {
        return std::nullopt;
    }
    return Decoded{codePoint, start->length};
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < kFirstSupplementary) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // U+1F600 leaves 0xF600, whose halves 0x3D and 0x200 give D83D DE00.
    const char32_t offset = codePoint - kFirstSupplementary;
    out.push_back(static_cast<char16_t>(kHighSurrogateBase + (offset >> 10)));
    out.push_back(static_cast<char16_t>(kLowSurrogateBase + (offset & kTenBitMask)));
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        if (const auto decoded = DecodeAt(text, offset)) {
            AppendUtf16(out, decoded->codePoint);
            offset += decoded->length;
        } else {
            out.push_back(kReplacementCharacter);
            // A text cut off after E2 82 therefore ends in two replacement characters.
            ++offset;
        }
    }
    return out;
}

}  // namespace tiltrix::hid
