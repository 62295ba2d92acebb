/*
 * Reads a leading decimal in one pass, building the magnitude in 64 bits. The sign is applied at
 * the end, where the result is fitted to 32 bits.
 */
#include "inclino/decimal_scan.h"

#include <limits>

namespace tiltrix::inclino {
namespace {

bool IsWhiteSpace(char16_t unit) {
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

bool IsDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

}  // namespace

std::optional<ScannedDecimal> ScanLeadingDecimal(std::u16string_view text) {
    std::size_t position = 0;
    while (position < text.size() && IsWhiteSpace(text[position])) ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == u'-' || text[position] == u'+')) {
        negative = text[position] == u'-';
        ++position;
    }
    if (position >= text.size() || !IsDigit(text[position])) return std::nullopt;

    // The magnitude is kept one past the largest 32-bit value, enough to tell the negative
    // end of the range from a number beyond it.
    constexpr std::int64_t kLargestMagnitude =
        static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    bool beyondRange = false;
    for (; position < text.size() && IsDigit(text[position]); ++position) {
        magnitude = magnitude * 10 + (text[position] - u'0');
        // Capping at every digit keeps the next multiplication far from 64-bit overflow, however
        // long the number: 99999999999 is held at 2147483648 and flagged.
        if (magnitude > kLargestMagnitude) {
            magnitude = kLargestMagnitude;
            beyondRange = true;
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    ScannedDecimal scanned;
    // A positive number at the cap lands here. Exactly 2147483648 was not flagged in the loop, so
    // the flag is set now; with a minus sign the same digits fit as -2147483648.
    if (signedValue > std::numeric_limits<std::int32_t>::max()) {
        scanned.value = std::numeric_limits<std::int32_t>::max();
        beyondRange = true;
    } else {
        scanned.value = static_cast<std::int32_t>(signedValue);
    }
    scanned.beyondRange = beyondRange;
    return scanned;
}

}  // namespace tiltrix::inclino
