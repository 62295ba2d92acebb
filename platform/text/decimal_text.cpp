#include "platform/text/decimal_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tiltrix {
namespace {

// Enough for the widest double in fixed notation with the decimals asked for.
constexpr int kMostDecimals = 17;
constexpr std::size_t kLongestText = 309 + 2 + kMostDecimals;

}  // namespace

std::string FixedDecimal(double value, int decimals) {
    std::array<char, kLongestText> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                      std::clamp(decimals, 0, kMostDecimals));
    if (error != std::errc{}) return {};
    return std::string(text.data(), end);
}

}  // namespace tiltrix
