#pragma once

#include <sys/types.h>

#include <filesystem>

#include "platform/files/growing_file.h"

namespace tiltrix::files {

// What the file openers for writing share: creates the file when it is new, with
// `placement` (O_TRUNC or O_APPEND) for one that exists, never waits in the open, and
// refuses with FileError::NotRegularFile what `takes` does not take.
OpenedFile OpenForWritingWithoutWaiting(const std::filesystem::path& path, int placement,
                                        bool (*takes)(mode_t mode));

}  // namespace tiltrix::files
