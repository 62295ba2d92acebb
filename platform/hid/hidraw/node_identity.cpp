#include "platform/hid/hidraw/node_identity.h"

#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>

namespace tiltrix::hid {

std::optional<HidAttributes> ReadHidrawIdentity(int node) {
    hidraw_devinfo info{};
    int result = 0;
    do {
        result = ::ioctl(node, HIDIOCGRAWINFO, &info);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        return std::nullopt;
    }
    // The kernel keeps the ids in signed fields; they are the same 16 bits read unsigned.
    return HidAttributes{static_cast<std::uint16_t>(info.vendor),
                         static_cast<std::uint16_t>(info.product)};
}

}  // namespace tiltrix::hid
