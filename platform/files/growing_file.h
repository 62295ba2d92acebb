#pragma once

#include <filesystem>
#include <system_error>

namespace tiltrix::files {

// A file written as it goes, such as a log, cannot wait to be complete before it takes its
// name: it is opened where it is, created or emptied. The open never waits, so a FIFO or a
// socket, like a folder, is refused with FileError::NotRegularFile instead of holding the
// caller; a device (/dev/full, a terminal) is written as chosen, with blocking writes.
struct OpenedFile {
    int descriptor = -1;  // the caller's to close
    std::error_code error;
};
OpenedFile OpenGrowingFile(const std::filesystem::path& path);

}  // namespace tiltrix::files
