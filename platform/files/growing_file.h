#pragma once

#include <sys/types.h>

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

// What the file openers for writing share: creates the file when it is new, with
// `placement` (O_TRUNC or O_APPEND) for one that exists, never waits in the open, and
// refuses with FileError::NotRegularFile what `takes` does not take.
OpenedFile OpenForWritingWithoutWaiting(const std::filesystem::path& path, int placement,
                                        bool (*takes)(mode_t mode));

}  // namespace tiltrix::files
