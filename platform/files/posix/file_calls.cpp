/*
 * Forwards each step of a file replacement straight to the system, with no retry and errno left as
 * set, so callers handle EINTR and short writes themselves.
 */
#include "platform/files/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tiltrix::files {

int FileCalls::Open(const std::filesystem::path& path, int flags, mode_t mode) {
    return ::open(path.c_str(), flags, mode);
}

int FileCalls::ChangeGroup(int descriptor, gid_t group) {
    // An owner of -1 tells fchown to leave the owner as it is.
    return ::fchown(descriptor, static_cast<uid_t>(-1), group);
}

ssize_t FileCalls::Write(int descriptor, std::span<const std::uint8_t> bytes) {
    return ::write(descriptor, bytes.data(), bytes.size());
}

int FileCalls::Sync(int descriptor) {
    return ::fsync(descriptor);
}

int FileCalls::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str());
}

FileCalls& SystemFileCalls() {
    static FileCalls calls;
    return calls;
}

}  // namespace tiltrix::files
