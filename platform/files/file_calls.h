#pragma once

// The seam through which a file is replaced: each system's own calls, which a test wraps
// to watch the steps or to have one of them fail.
#ifdef _WIN32
#include "platform/files/windows/file_calls.h"
#else
#include "platform/files/posix/file_calls.h"
#endif
