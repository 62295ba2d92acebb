// The steps on a descriptor that are the same on every system, built on the system's own.
#include "platform/files/file_ops.h"

namespace tiltrix::files {

std::error_code WriteAllBytes(int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        std::size_t wrote = 0;
        if (const auto error = WriteSome(descriptor, bytes, wrote)) return error;
        bytes = bytes.subspan(wrote);
    }
    return {};
}

}  // namespace tiltrix::files
