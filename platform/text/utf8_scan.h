#pragma once

#include <cstddef>
#include <string_view>

namespace tiltrix {

// The length of the well-formed UTF-8 sequence that starts at `at`, with its code point in
// `codePoint`; 0 when the bytes there are none (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, a value beyond U+10FFFF).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& codePoint);

}  // namespace tiltrix
