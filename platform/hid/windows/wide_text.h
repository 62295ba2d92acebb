#pragma once

#include <string>
#include <string_view>

namespace tiltrix::hid {

// Interface paths travel as UTF-8 above the backend and as UTF-16 in Windows' calls.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

}  // namespace tiltrix::hid
