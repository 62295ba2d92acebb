#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// What a HID device's uevent attribute tells about it.
struct HidUevent {
    std::optional<HidAttributes> attributes;     // from HID_ID; nothing when absent or garbled
    std::optional<std::u16string> serialNumber;  // from HID_UNIQ; nothing when absent or empty
};

HidUevent ParseHidUevent(std::string_view text);

}  // namespace tiltrix::hid
