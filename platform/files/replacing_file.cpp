#include "platform/files/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/files/file_errors.h"

namespace tiltrix::files {
namespace {

constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
// Another save in the same folder at the same moment may hold a name; a few more tries
// find a free one.
constexpr int kNameTries = 16;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// A new file beside the name, not yet holding it.
struct NewFile {
    int descriptor = -1;
    std::filesystem::path path;
    std::error_code error;
};

// The permissions of the regular file the name holds, nothing when it holds no file or a
// link, or why the name cannot be replaced.
std::error_code ExistingPermissions(const std::filesystem::path& path,
                                    std::optional<mode_t>& permissions) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::error_code() : LastError();
    }
    if (S_ISREG(info.st_mode)) {
        permissions = info.st_mode & kPermissionBits;
        return {};
    }
    if (S_ISLNK(info.st_mode)) return {};
    return FileError::NotRegularFile;
}

NewFile CreateBeside(const std::filesystem::path& path) {
    NewFile file;
    std::optional<mode_t> permissions;
    if ((file.error = ExistingPermissions(path, permissions))) return file;
    if (!path.has_filename()) {
        file.error = std::make_error_code(std::errc::is_a_directory);
        return file;
    }
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        // A hidden name of fixed length, so that a name near the longest allowed still fits.
        file.path = path.parent_path() / (".tiltrix-new-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(counter++));
        file.descriptor =
            ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (file.descriptor >= 0 || errno != EEXIST) break;
    }
    if (file.descriptor < 0) {
        file.error = LastError();
        return file;
    }
    if (permissions && ::fchmod(file.descriptor, *permissions) != 0) {
        file.error = LastError();
        ::close(file.descriptor);
        ::unlink(file.path.c_str());
        file.descriptor = -1;
    }
    return file;
}

std::error_code WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return LastError();
        if (wrote == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return {};
}

// The contents are on the disk before they take the name, so a crash right after the
// rename cannot leave an empty file where the old one was.
std::error_code Finish(int descriptor, std::span<const std::uint8_t> bytes) {
    if (auto error = WriteAll(descriptor, bytes)) {
        ::close(descriptor);
        return error;
    }
    if (::fsync(descriptor) != 0) {
        const auto error = LastError();
        ::close(descriptor);
        return error;
    }
    // Closing can be where a delayed write error shows, so it is checked too.
    if (::close(descriptor) != 0) return LastError();
    return {};
}

}  // namespace

std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) {
    NewFile file = CreateBeside(path);
    if (file.error) return file.error;
    std::error_code error = Finish(file.descriptor, bytes);
    if (!error && ::rename(file.path.c_str(), path.c_str()) != 0) error = LastError();
    if (error) ::unlink(file.path.c_str());
    return error;
}

}  // namespace tiltrix::files
