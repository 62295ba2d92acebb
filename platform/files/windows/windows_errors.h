#pragma once

#include <system_error>

namespace tiltrix::files {

// A Windows error in the words the same failure has on POSIX where there is such a one (a
// missing file, a full disk, no permission), so that the messages read alike; the
// system's own message otherwise.
std::error_code FromWindowsError(unsigned long code);
// The calling thread's last error, so.
std::error_code LastWindowsError();

}  // namespace tiltrix::files
