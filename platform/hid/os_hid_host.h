#pragma once

#include <memory>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// The HID stack of the operating system the program was built for: hidraw on Linux, the
// HID class driver on Windows.
std::unique_ptr<HidHost> MakeOperatingSystemHidHost();

}  // namespace tiltrix::hid
