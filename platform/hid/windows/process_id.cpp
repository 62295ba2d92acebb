/*
 * Gives the current process's Windows id, widened to 64 bits.
 */
#include "platform/hid/process_id.h"

#include "platform/windows/windows_api.h"

namespace tiltrix::hid {

std::int64_t CurrentProcessId() {
    return static_cast<std::int64_t>(::GetCurrentProcessId());
}

}  // namespace tiltrix::hid
