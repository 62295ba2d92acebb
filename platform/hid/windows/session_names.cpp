#include "platform/hid/windows/session_names.h"

#include <cstdint>

namespace tiltrix::hid {
namespace {

constexpr std::wstring_view kMutexPrefix = L"Local\\tiltrix-hid-session-";
constexpr std::wstring_view kHolderRecordPrefix = L"Local\\tiltrix-hid-holder-";

// Device paths are ASCII; letters outside it are left as they are rather than folded by a
// locale's rules.
wchar_t UpperAscii(wchar_t unit) {
    return unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - L'a' + L'A') : unit;
}

// FNV-1a over the path's UTF-16 units: object names have a length limit, paths do not.
std::uint64_t PathHash(std::wstring_view path) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const wchar_t unit : path) {
        const auto upper = static_cast<std::uint16_t>(UpperAscii(unit));
        for (const std::uint8_t octet :
             {static_cast<std::uint8_t>(upper & 0xff), static_cast<std::uint8_t>(upper >> 8)}) {
            hash ^= octet;
            hash *= 0x100000001b3ULL;
        }
    }
    return hash;
}

std::wstring HexText(std::uint64_t value) {
    constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text(16, L'0');
    for (std::size_t i = text.size(); i-- > 0; value >>= 4) text[i] = kDigits[value & 0xf];
    return text;
}

}  // namespace

SessionNames SessionNamesFor(std::wstring_view interfacePath) {
    const std::wstring hash = HexText(PathHash(interfacePath));
    return {std::wstring(kMutexPrefix) + hash, std::wstring(kHolderRecordPrefix) + hash};
}

}  // namespace tiltrix::hid
