#pragma once

#include <cstdint>

namespace tiltrix::hid {

// This program's process id, as a session's holder is shown to others.
std::int64_t CurrentProcessId();

}  // namespace tiltrix::hid
