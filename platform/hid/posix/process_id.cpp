/*
 * Widens getpid's result to the interface's fixed 64-bit type.
 */
#include "platform/hid/process_id.h"

#include <unistd.h>

namespace tiltrix::hid {

std::int64_t CurrentProcessId() {
    return static_cast<std::int64_t>(::getpid());
}

}  // namespace tiltrix::hid
