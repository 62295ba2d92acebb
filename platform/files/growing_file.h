#pragma once

#include <filesystem>
#include <system_error>

namespace tiltrix::files {

// A file written as it goes, such as a log, cannot wait to be complete before it takes its
// name: it is opened where it is, created or emptied. The open never waits, so a FIFO or a
// socket (on Windows a pipe), like a folder, is refused with FileError::NotRegularFile
// instead of holding the caller; a device (/dev/full, a terminal, NUL) is written as chosen,
// with blocking writes. On Windows the descriptor is the C library's, in binary mode.
struct OpenedFile {
    int descriptor = -1;  // the caller's to close
    std::error_code error;
};
OpenedFile OpenGrowingFile(const std::filesystem::path& path);

}  // namespace tiltrix::files
