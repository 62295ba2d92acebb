#pragma once

#include <filesystem>

#include "platform/files/growing_file.h"

namespace tiltrix::files {

// A record that grows across runs, such as a station's results, keeps what earlier runs
// wrote: the file is created when it is new and every write lands at its end, whoever else
// appends to it. Only a regular file is taken; the open never waits, so a FIFO, a socket,
// a device or a folder is refused with FileError::NotRegularFile instead of holding the
// caller. On Windows the C library moves to the end before each write, which makes an
// append whole against the programs that take the file's lock (see TryLockFile) only.
OpenedFile OpenAppendingFile(const std::filesystem::path& path);

}  // namespace tiltrix::files
