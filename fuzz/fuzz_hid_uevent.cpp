// A HID device's uevent attribute: any text. What it yields can be written back as a
// uevent that yields the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/hid/hidraw/hid_uevent.h"

using tiltrix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so its length must travel with it.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto uevent = tiltrix::hid::ParseHidUevent(text);
    Check(!uevent.serialNumber || !uevent.serialNumber->empty(), "an empty serial is none");
    // Without ids there is nothing to write back.
    if (uevent.attributes) {
        char line[64];
        // The ids are padded to eight hex digits, so 0x46D becomes 0000046D. The whole line takes
        // 30 characters and a terminator, well within the buffer.
        std::snprintf(line, sizeof line, "HID_ID=0003:%08X:%08X\n",
                      static_cast<unsigned>(uevent.attributes->vendorId),
                      static_cast<unsigned>(uevent.attributes->productId));
        const auto again = tiltrix::hid::ParseHidUevent(line);
        // Presence is tested first, since the ids may only be read from attributes that exist.
        Check(again.attributes && again.attributes->vendorId == uevent.attributes->vendorId &&
                  again.attributes->productId == uevent.attributes->productId,
              "the ids read are the ids written");
    }
    return 0;
}
