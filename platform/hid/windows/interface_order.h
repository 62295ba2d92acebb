#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// What orders one interface among the others.
struct ListedInterface {
    std::wstring path;
    std::optional<HidAttributes> attributes;
    std::optional<std::u16string> serial;
};

// The USB interface number in a device path ("...&mi_01..."); nothing for a device of one
// interface.
std::optional<unsigned> InterfaceNumber(const std::wstring& path);

// SetupAPI lists interfaces in no promised order. Sorted by vendor, product and serial,
// the interfaces of one device lie together, and within a device by interface number, so
// a module's joystick interface comes before its special-mode one; the path settles the
// rest. Interfaces whose attributes could not be read come last.
void SortInterfaces(std::vector<ListedInterface>& interfaces);

}  // namespace tiltrix::hid
