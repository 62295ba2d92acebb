/*
 * Passes O_APPEND to the shared opener, so the kernel moves to the end at each write, and a filter
 * that refuses devices too.
 */
#include "platform/files/appending_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files/posix/open_for_writing.h"

namespace tiltrix::files {
namespace {

bool IsRegular(mode_t mode) {
    return S_ISREG(mode);
}

}  // namespace

OpenedFile OpenAppendingFile(const std::filesystem::path& path) {
    return OpenForWritingWithoutWaiting(path, O_APPEND, IsRegular);
}

}  // namespace tiltrix::files
