/*
 * Supplies the hidraw backend, with its default roots, as the HidHost.
 */
#include "platform/hid/os_hid_host.h"

#include "platform/hid/hidraw/hidraw_host.h"

namespace tiltrix::hid {

std::unique_ptr<HidHost> MakeOperatingSystemHidHost() {
    return std::make_unique<HidrawHost>();
}

}  // namespace tiltrix::hid
