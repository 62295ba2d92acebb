#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/files/file_calls.h"

namespace tiltrix::files {

// Saving never empties the file the user had: the new contents go to a new file in the
// same folder, which then takes the name in one step, and the folder is synced after it. A
// failure on the way (a full disk, an I/O error) leaves the old file as it was and nothing
// new behind. A symbolic link at the name is replaced itself, so the file it points to,
// which the user was never asked about, is not written; a dangling link is replaced the
// same way. A name held by anything else that is no regular file (a directory, a FIFO, a
// device) is refused with FileError::NotRegularFile.
//
// A replaced file keeps its permissions and, where the user may give it, its group; the
// new file is the user's alone until then. Where the group cannot be kept, the group's
// permissions are left off rather than given to the user's own group. A new file gets the
// usual 0666 less the umask.
//
// Where the folder takes no new file (or does not let this one be replaced) but the file
// itself may be written, it is rewritten in place. A disk too full for it is found before
// any byte changes; a failure after that returns an error of PartlyRewrittenCategory(),
// whose message says that the file may hold only a part of the new contents.
//
// On Windows the new file takes the name with MoveFileExW, written through, after
// FlushFileBuffers; the name is journaled with the file, so there is no folder to sync. The
// new file has the access its folder passes on, which is the old file's unless someone gave
// that one its own: there are no permission bits or group to carry over. Links are rare
// there and made by few users; one is replaced itself as on POSIX.
std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes);
// The same through the given system calls.
std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, FileCalls& calls);

}  // namespace tiltrix::files
