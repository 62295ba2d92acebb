/*
 * Sorts listed HID interfaces by a tuple key built afresh for each comparison. Paths are
 * lowercased for ASCII letters first, so spellings that differ only in case compare equal, and the
 * interface number is read from the lowercased path.
 */
#include "platform/hid/windows/interface_order.h"

#include <algorithm>
#include <tuple>

namespace tiltrix::hid {
namespace {

wchar_t LowerAscii(wchar_t unit) {
    return unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t>(unit - L'A' + L'a') : unit;
}

std::wstring LowerPath(const std::wstring& path) {
    std::wstring lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

// Takes lowercase digits only, so callers lower the text first.
std::optional<unsigned> HexDigit(wchar_t unit) {
    if (unit >= L'0' && unit <= L'9') return static_cast<unsigned>(unit - L'0');
    if (unit >= L'a' && unit <= L'f') return static_cast<unsigned>(unit - L'a' + 10);
    return std::nullopt;
}

}  // namespace

std::optional<unsigned> InterfaceNumber(const std::wstring& path) {
    const std::wstring lower = LowerPath(path);
    const std::size_t at = lower.find(L"&mi_");
    // The four units of the tag and two digits after it must fit, which keeps both reads below in
    // range.
    if (at == std::wstring::npos || at + 6 > lower.size()) return std::nullopt;
    const auto high = HexDigit(lower[at + 4]);
    const auto low = HexDigit(lower[at + 5]);
    if (!high || !low) return std::nullopt;
    // "&MI_0A" gives 0 * 16 + 10 = 10.
    return *high * 16 + *low;
}

void SortInterfaces(std::vector<ListedInterface>& interfaces) {
    const auto key = [](const ListedInterface& listed) {
        const HidAttributes ids = listed.attributes.value_or(HidAttributes{});
        const bool deviceKnown = !listed.usbDevice.empty();
        // False sorts before true, so known devices lead; an absent interface number sorts before
        // any present one.
        return std::make_tuple(!deviceKnown, LowerPath(listed.usbDevice),
                               !deviceKnown && !listed.attributes, ids.vendorId, ids.productId,
                               listed.serial.value_or(std::u16string()),
                               InterfaceNumber(listed.path), LowerPath(listed.path));
    };
    std::stable_sort(
        interfaces.begin(), interfaces.end(),
        [&](const ListedInterface& a, const ListedInterface& b) { return key(a) < key(b); });
}

}  // namespace tiltrix::hid
