#include "platform/files/regular_input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_errors.h"

namespace tiltrix::files {

RegularInputFile::RegularInputFile(const std::filesystem::path& path) {
    // Without O_NONBLOCK a FIFO with no writer would block the open itself; a regular file
    // ignores the flag.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        openError_ = std::error_code(errno, std::generic_category());
        return;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        openError_ = FileError::NotRegularFile;
        ::close(descriptor);
        return;
    }
    descriptor_ = descriptor;
}

RegularInputFile::~RegularInputFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

ssize_t RegularInputFile::Read(std::span<std::uint8_t> buffer) {
    if (descriptor_ < 0) {
        errno = EBADF;
        return -1;
    }
    ssize_t n = 0;
    do {
        n = ::read(descriptor_, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace tiltrix::files
