/*
 * Converts text between UTF-16 and UTF-8 in two Windows calls, one that measures and one that
 * fills a string of that size. Empty text, text longer than INT_MAX and a failed measurement all
 * give an empty string.
 */
#include "platform/hid/windows/wide_text.h"

#include <climits>

#include "platform/windows/windows_api.h"

namespace tiltrix::hid {

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int units = static_cast<int>(text.size());
    // The length is passed explicitly, so no terminator is needed or counted; one unit such as
    // U+00E9 measures 2 bytes.
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, converted.data(), bytes, nullptr,
                          nullptr);
    return converted;
}

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int bytes = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (units <= 0) return {};
    std::wstring converted(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, converted.data(), units);
    return converted;
}

}  // namespace tiltrix::hid
