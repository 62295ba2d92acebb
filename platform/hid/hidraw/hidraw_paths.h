#pragma once

// Where the hidraw backend finds things, relative to the roots it is given.
namespace tiltrix::hid {

inline constexpr const char* kHidrawClassDir = "class/hidraw";
inline constexpr const char* kHidrawNodePrefix = "hidraw";
// Inside a class entry: the link to the HID device directory and its attributes.
inline constexpr const char* kHidDeviceLink = "device";
inline constexpr const char* kUeventFile = "uevent";
inline constexpr const char* kReportDescriptorFile = "report_descriptor";
// In the USB interface directory above the HID device, named from the HID device's one.
inline constexpr const char* kInterfaceNumberFile = "../bInterfaceNumber";
// Under the dev directory: one directory per USB bus, holding a node per USB device of
// any class.
inline constexpr const char* kDevBusDir = "bus";
inline constexpr const char* kDevUsbDir = "usb";
// Present under the run directory while udevd runs.
inline constexpr const char* kUdevControlFile = "udev/control";

}  // namespace tiltrix::hid
