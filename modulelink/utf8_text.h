#pragma once

#include <string>
#include <string_view>

namespace tiltrix {

// UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace tiltrix
