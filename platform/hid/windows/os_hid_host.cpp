/*
 * Builds the Windows HID host from MakeSystemWinHidCalls and a new device notice window.
 */
#include "platform/hid/os_hid_host.h"

#include "platform/hid/windows/windows_hid_host.h"

namespace tiltrix::hid {

std::unique_ptr<HidHost> MakeOperatingSystemHidHost() {
    return std::make_unique<WindowsHidHost>(MakeSystemWinHidCalls(),
                                            std::make_unique<DeviceNoticeWindow>());
}

}  // namespace tiltrix::hid
