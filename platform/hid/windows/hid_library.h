#pragma once

// The HID library's declarations. MinGW-w64's headers for it do not say that its functions
// have C linkage, so we say it; its own comes after <windows.h>, which it needs.
#include "platform/hid/windows/windows_api.h"

// clang-format off: the capabilities' header needs the device functions' header first.
extern "C" {
#include <hidpi.h>
#include <hidsdi.h>
}
// clang-format on
