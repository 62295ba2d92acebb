/*
 * Opens with O_APPEND in place of O_TRUNC, so existing contents stay, and lets S_ISREG decide what
 * is taken.
 */
#include "platform/files/appending_file.h"

#include <fcntl.h>
#include <sys/stat.h>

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
