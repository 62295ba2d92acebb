#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace tiltrix::files {

// Saving never empties the file the user had: the new contents go to a new file in the
// same folder, which then takes the name in one step. A failure on the way (a full disk,
// an I/O error) leaves the old file as it was and nothing new behind. A symbolic link at
// the name is replaced itself, so the file it points to, which the user was never asked
// about, is not written; a dangling link is replaced the same way. A name held by anything
// else that is no regular file (a directory, a FIFO, a device) is refused with
// FileError::NotRegularFile. A replaced file keeps its permissions; a new one gets the
// usual 0666 less the umask.
std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes);

}  // namespace tiltrix::files
