#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// What orders one interface among the others.
struct ListedInterface {
    std::wstring path;
    std::wstring usbDevice;
    std::optional<HidAttributes> attributes;
    std::optional<std::u16string> serial;
};

// The USB interface number in a device path ("...&mi_01..."); nothing for a device of one
// interface.
std::optional<unsigned> InterfaceNumber(const std::wstring& path);

// SetupAPI lists interfaces in no promised order. Sorted by the USB device they belong to,
// and within it by interface number, a module's interfaces lie together, its joystick
// interface first; the path settles the rest. Where the USB device cannot be told, vendor,
// product and serial stand in for it, after the interfaces whose device is known; those
// whose attributes could not be read either come last.
void SortInterfaces(std::vector<ListedInterface>& interfaces);

}  // namespace tiltrix::hid
