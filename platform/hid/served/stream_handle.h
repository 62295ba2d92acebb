#pragma once

// What one end of a connection between the simulator and a tool is held by: a Unix
// socket's descriptor on POSIX systems, a named pipe instance's handle on Windows.
#ifdef _WIN32
#include "platform/hid/served/windows/unique_handle.h"
namespace tiltrix::served {
using StreamHandle = UniqueHandle;
}
#else
#include "platform/hid/posix/unique_fd.h"
namespace tiltrix::served {
using StreamHandle = hid::UniqueFd;
}
#endif
