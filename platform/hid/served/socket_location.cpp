/*
 * Works out from the environment and the effective user id where the socket lives, and makes its
 * directory ready for use. Finding the location touches nothing on disk; PrepareSocketDirectory
 * creates the directory and returns the reason as text when it cannot be used, or nothing on
 * success.
 */
#include "platform/hid/served/socket_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tiltrix::served {
namespace {

constexpr mode_t kPrivateDirectoryMode = 0700;
// Leaves out the set-id and sticky bits, so a directory of mode 01700 still compares equal to
// 0700.
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kOthersBits = 0077;

bool IsPrivateDirectoryOfOurs(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == OwnUid() &&
           (info.st_mode & kPermissionBits) == kPrivateDirectoryMode;
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

}  // namespace

uid_t OwnUid() {
    return ::geteuid();
}

SocketLocation ServedSocketLocation() {
    const char* runtime = std::getenv(kRuntimeDirectoryVariable);
    std::filesystem::path directory;
    // The variable counts only when it holds an absolute path to a directory of this user with
    // mode exactly 0700. With 0750, or when unset, the fallback name is used, which ends in the
    // user id to keep users apart.
    if (runtime && runtime[0] == '/' && IsPrivateDirectoryOfOurs(runtime)) {
        directory = std::filesystem::path(runtime) / kSocketDirectoryName;
    } else {
        directory = kFallbackDirectoryPrefix + std::to_string(OwnUid());
    }
    return {directory, directory / kSocketFileName};
}

std::filesystem::path SocketPath() {
    return ServedSocketLocation().socket;
}

std::optional<std::string> PrepareSocketDirectory(const std::filesystem::path& directory) {
    // An existing entry is no error here, but nothing is known about it yet, so the checks below
    // run for it as well as for a new directory.
    if (::mkdir(directory.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST) {
        return "cannot create " + Quoted(directory) + ": " + std::strerror(errno);
    }
    // lstat: a link planted under the expected name must not lead us elsewhere.
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0) {
        return "cannot examine " + Quoted(directory) + ": " + std::strerror(errno);
    }
    if (S_ISLNK(info.st_mode)) {
        return Quoted(directory) + " is a symbolic link; refusing to use it";
    }
    if (!S_ISDIR(info.st_mode)) {
        return Quoted(directory) + " is not a directory; refusing to use it";
    }
    if (info.st_uid != OwnUid()) {
        return Quoted(directory) + " belongs to another user; refusing to use it";
    }
    // Reached only for a real directory of this user. Mode 0755 leaves 0055 under the mask and is
    // narrowed to 0700.
    if ((info.st_mode & kOthersBits) != 0 &&
        ::chmod(directory.c_str(), kPrivateDirectoryMode) != 0) {
        return "cannot close " + Quoted(directory) + " to other users: " + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace tiltrix::served
