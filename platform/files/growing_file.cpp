#include "platform/files/growing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_errors.h"

namespace tiltrix::files {
namespace {

bool IsFifo(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

OpenedFile OpenGrowingFile(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a FIFO without a reader from blocking the open (it fails with ENXIO
    // instead); a regular file ignores the flag.
    const int descriptor = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (descriptor < 0) {
        if (errno == ENXIO && IsFifo(path)) return {-1, FileError::NotRegularFile};
        return {-1, std::error_code(errno, std::generic_category())};
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        ::close(descriptor);
        return {-1, FileError::NotRegularFile};
    }
    // A device's writes wait as any write does: a line is written whole or fails.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const std::error_code error(errno, std::generic_category());
        ::close(descriptor);
        return {-1, error};
    }
    return {descriptor, {}};
}

}  // namespace tiltrix::files
