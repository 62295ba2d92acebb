#pragma once

#include <string>
#include <string_view>

namespace tiltrix::hid {

// Decodes UTF-8 text; every byte that does not start a well-formed sequence becomes
// U+FFFD, so a broken serial number still shows as text of the right shape.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace tiltrix::hid
