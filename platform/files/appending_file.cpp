#include "platform/files/appending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_errors.h"

namespace tiltrix::files {

OpenedFile OpenAppendingFile(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a FIFO without a reader from blocking the open (ENXIO instead).
    const int descriptor = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (descriptor < 0) {
        struct stat info {};
        if (errno == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            return {-1, FileError::NotRegularFile};
        }
        return {-1, std::error_code(errno, std::generic_category())};
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return {-1, FileError::NotRegularFile};
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const std::error_code error(errno, std::generic_category());
        ::close(descriptor);
        return {-1, error};
    }
    return {descriptor, {}};
}

}  // namespace tiltrix::files
