#include "platform/files/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/files/file_errors.h"
#include "platform/files/posix/open_for_writing.h"

namespace tiltrix::files {
namespace {

constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
// A new file that will replace one is the user's alone until it has the old file's group
// and permissions: the old file may have been private.
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
// A file that is new gets what any new file gets: 0666 less the umask.
constexpr mode_t kUsualNewFile = 0666;
// Another save in the same folder at the same moment may hold a name; a few more tries
// find a free one.
constexpr int kNameTries = 16;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// What the name holds now: nothing, a link (replaced itself) or a regular file.
struct Existing {
    bool regularFile = false;
    mode_t permissions = 0;
    gid_t group = 0;
};

std::error_code Inspect(const std::filesystem::path& path, Existing& existing) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::error_code() : LastError();
    }
    if (S_ISREG(info.st_mode)) {
        existing = {true, info.st_mode & kPermissionBits, info.st_gid};
        return {};
    }
    if (S_ISLNK(info.st_mode)) return {};
    return FileError::NotRegularFile;
}

// A new file beside the name, not yet holding it.
struct NewFile {
    int descriptor = -1;
    std::filesystem::path path;
    std::error_code error;
};

NewFile CreateBeside(FileCalls& calls, const std::filesystem::path& path,
                     const Existing& existing) {
    NewFile file;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        // A hidden name of fixed length, so that a name near the longest allowed still fits.
        file.path = path.parent_path() / (".tiltrix-new-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(counter++));
        file.descriptor =
            calls.Open(file.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                       existing.regularFile ? kOwnerOnly : kUsualNewFile);
        if (file.descriptor >= 0 || errno != EEXIST) break;
    }
    if (file.descriptor < 0) file.error = LastError();
    return file;
}

// The group first, while the file is still the owner's alone, then the permissions. A
// group the user may not give it leaves the file in the user's own group, to whose members
// the old group's permissions were never given: those are left off.
std::error_code TakeOldFilesAccess(FileCalls& calls, int descriptor, const Existing& existing) {
    if (!existing.regularFile) return {};
    mode_t permissions = existing.permissions;
    if (calls.ChangeGroup(descriptor, existing.group) != 0)
        permissions &= static_cast<mode_t>(~S_IRWXG);
    if (::fchmod(descriptor, permissions) != 0) return LastError();
    return {};
}

std::error_code WriteAll(FileCalls& calls, int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = calls.Write(descriptor, bytes);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return LastError();
        if (wrote == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return {};
}

// The contents are on the disk before they take the name, so a crash right after the
// rename cannot leave an empty file where the old one was. Closes the file either way.
std::error_code Finish(FileCalls& calls, int descriptor, std::span<const std::uint8_t> bytes) {
    std::error_code error = WriteAll(calls, descriptor, bytes);
    if (!error && calls.Sync(descriptor) != 0) error = LastError();
    // Closing can be where a delayed write error shows, so it is checked too.
    if (::close(descriptor) != 0 && !error) error = LastError();
    return error;
}

// The rename is in the folder, not in the file: until the folder is on the disk too, a
// crash may bring the old file back. A folder that cannot be opened for this, or a file
// system that keeps no such order, has nothing more to give.
std::error_code SyncFolder(FileCalls& calls, const std::filesystem::path& path) {
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const int descriptor = calls.Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (descriptor < 0) return {};
    std::error_code error;
    if (calls.Sync(descriptor) != 0 && errno != EINVAL) error = LastError();
    ::close(descriptor);
    return error;
}

// A folder the user may not write to still lets a file in it be written.
bool FolderRefuses(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

bool IsRegular(mode_t mode) {
    return S_ISREG(mode);
}

// The old file is rewritten where it is, so it keeps its owner, group, permissions and
// links. A disk too full for what the file grows by is found before any byte of it
// changes; a failure after that is said to have cost the file.
std::error_code RewriteInPlace(FileCalls& calls, const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    const OpenedFile opened = OpenForWritingWithoutWaiting(path, 0, IsRegular);
    if (opened.error) return opened.error;
    const int descriptor = opened.descriptor;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        const std::error_code error = LastError();
        ::close(descriptor);
        return error;
    }
    const off_t oldSize = info.st_size;
    const off_t newSize = static_cast<off_t>(bytes.size());
    if (newSize > oldSize) {
        if (const int refused = ::posix_fallocate(descriptor, oldSize, newSize - oldSize)) {
            // What a refused reservation may have added lies past the old end.
            const bool restored = ::ftruncate(descriptor, oldSize) == 0;
            ::close(descriptor);
            const std::error_code error(refused, std::generic_category());
            return restored ? error : PartlyRewritten(error);
        }
    }
    std::error_code error = WriteAll(calls, descriptor, bytes);
    if (!error && ::ftruncate(descriptor, newSize) != 0) error = LastError();
    if (!error && calls.Sync(descriptor) != 0) error = LastError();
    if (::close(descriptor) != 0 && !error) error = LastError();
    return error ? PartlyRewritten(error) : std::error_code();
}

}  // namespace

std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) {
    return ReplaceFileContents(path, bytes, SystemFileCalls());
}

std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, FileCalls& calls) {
    Existing existing;
    if (const auto error = Inspect(path, existing)) return error;
    if (!path.has_filename()) return std::make_error_code(std::errc::is_a_directory);
    const NewFile file = CreateBeside(calls, path, existing);
    if (file.error) {
        if (existing.regularFile && FolderRefuses(file.error)) {
            return RewriteInPlace(calls, path, bytes);
        }
        return file.error;
    }
    std::error_code error = TakeOldFilesAccess(calls, file.descriptor, existing);
    if (error) {
        ::close(file.descriptor);
    } else {
        error = Finish(calls, file.descriptor, bytes);
    }
    if (error) {
        ::unlink(file.path.c_str());
        return error;
    }
    if (calls.Rename(file.path, path) != 0) {
        error = LastError();
        ::unlink(file.path.c_str());
        // A folder that takes new files but not the replacing of this one: a sticky folder
        // and another user's file.
        if (existing.regularFile && FolderRefuses(error)) return RewriteInPlace(calls, path, bytes);
        return error;
    }
    return SyncFolder(calls, path);
}

}  // namespace tiltrix::files
