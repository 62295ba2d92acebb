#pragma once

// The HID library's declarations. MinGW-w64's headers for it do not say that its functions
// have C linkage, so we say it; its own comes after <windows.h>, which it needs.
#include "platform/windows/windows_api.h"

extern "C" {
#include <hidsdi.h>

// After the device functions' header, which defines the types it uses.
#include <hidpi.h>
}
