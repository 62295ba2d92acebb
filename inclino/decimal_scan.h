#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tiltrix::inclino {

// A decimal number as a "%d" scan or a plain decimal conversion reads it from the start of
// a text: white space skipped, an optional sign, then the digits up to the first other
// character; what follows is ignored.
struct ScannedDecimal {
    // Held at the end of the 32-bit range when the digits go beyond it.
    std::int32_t value = 0;
    bool beyondRange = false;
};

// Nothing when no digit follows the white space and the sign.
std::optional<ScannedDecimal> ScanLeadingDecimal(std::u16string_view text);

}  // namespace tiltrix::inclino
