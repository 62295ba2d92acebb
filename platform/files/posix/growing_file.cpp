#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_errors.h"
#include "platform/files/posix/open_for_writing.h"

namespace tiltrix::files {
namespace {

bool IsNeitherFifoNorSocket(mode_t mode) {
    return !S_ISFIFO(mode) && !S_ISSOCK(mode);
}

}  // namespace

OpenedFile OpenForWritingWithoutWaiting(const std::filesystem::path& path, int placement,
                                        bool (*takes)(mode_t mode)) {
    // O_NONBLOCK keeps a FIFO without a reader from blocking the open (it fails with ENXIO
    // instead); a regular file ignores the flag.
    const int descriptor = ::open(
        path.c_str(), O_WRONLY | O_CREAT | placement | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (descriptor < 0) {
        struct stat info {};
        if (errno == ENXIO && ::stat(path.c_str(), &info) == 0 && !takes(info.st_mode)) {
            return {-1, FileError::NotRegularFile};
        }
        return {-1, std::error_code(errno, std::generic_category())};
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !takes(info.st_mode)) {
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

OpenedFile OpenGrowingFile(const std::filesystem::path& path) {
    return OpenForWritingWithoutWaiting(path, O_TRUNC, IsNeitherFifoNorSocket);
}

}  // namespace tiltrix::files
