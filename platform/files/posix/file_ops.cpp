/*
 * Carries out the descriptor steps with POSIX calls and turns a failure into an error code from
 * errno. Reads, writes and the lock attempt start again when a signal interrupts them, so callers
 * do not see EINTR from these. The output counts are zeroed first and hold 0 on failure.
 */
#include "platform/files/file_ops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_errors.h"

namespace tiltrix::files {
namespace {

std::error_code LastError() {
    // Must run before any other call that may change errno.
    return {errno, std::generic_category()};
}

FileIdentity IdentityOfInfo(const struct stat& info) {
    // An inode number is unique only within its device, so both are needed.
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

OpenedFile OpenForReading(const std::filesystem::path& path) {
    // Without O_NONBLOCK a FIFO with no writer would block the open itself; a regular file
    // ignores the flag.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return {-1, LastError()};
    struct stat info {};
    // Checked on the open descriptor, not on the name, so a file swapped in meanwhile cannot slip
    // past. A failed fstat is reported the same way.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return {-1, FileError::NotRegularFile};
    }
    return {descriptor, {}};
}

void CloseFile(int descriptor) {
    // Accepts the -1 of a failed open and does nothing.
    if (descriptor >= 0) ::close(descriptor);
}

std::error_code WriteSome(int descriptor, std::span<const std::uint8_t> bytes, std::size_t& wrote) {
    wrote = 0;
    for (;;) {
        const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastError();
        // A descriptor that takes nothing and says nothing would hold a loop for good.
        if (n == 0 && !bytes.empty()) return std::make_error_code(std::errc::no_space_on_device);
        // May be short: if 60 of 100 bytes are taken, WriteAllBytes comes back with the other 40.
        wrote = static_cast<std::size_t>(n);
        return {};
    }
}

std::error_code ReadSome(int descriptor, std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastError();
        got = static_cast<std::size_t>(n);
        return {};
    }
}

std::error_code ReadAt(int descriptor, std::span<std::uint8_t> buffer, std::uint64_t offset,
                       std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n =
            ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastError();
        got = static_cast<std::size_t>(n);
        return {};
    }
}

std::error_code SizeOf(int descriptor, std::uint64_t& size) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return LastError();
    size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

std::error_code CutTo(int descriptor, std::uint64_t size) {
    if (::ftruncate(descriptor, static_cast<off_t>(size)) != 0) return LastError();
    // ftruncate does not move the position. After a cut from 100 to 60 bytes, a write still at 100
    // would leave 40 zero bytes between.
    if (::lseek(descriptor, static_cast<off_t>(size), SEEK_SET) < 0) return LastError();
    return {};
}

std::error_code SyncFile(int descriptor) {
    return ::fsync(descriptor) == 0 ? std::error_code() : LastError();
}

std::error_code SyncFolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    // A bare name such as "results.csv" has an empty parent, which open would refuse; it lies in
    // the current folder.
    if (folder.empty()) folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return LastError();
    const std::error_code error = SyncFile(descriptor);
    ::close(descriptor);
    return error;
}

std::optional<FileIdentity> IdentityOf(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return std::nullopt;
    return IdentityOfInfo(info);
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link and its target give the same identity.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityOfInfo(info);
}

LockAttempt TryLockFile(int descriptor) {
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return LockAttempt::Taken;
        if (errno == EINTR) continue;
        // Only EWOULDBLOCK means another holder; any other failure counts as Unsupported.
        return errno == EWOULDBLOCK ? LockAttempt::Busy : LockAttempt::Unsupported;
    }
}

void UnlockFile(int descriptor) {
    ::flock(descriptor, LOCK_UN);
}

}  // namespace tiltrix::files
