#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/posix/socket_directory.h"

namespace tiltrix::served {
namespace {

constexpr mode_t kPrivateDirectoryMode = 0700;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kOthersBits = 0077;
constexpr mode_t kOthersWriteBits = 0022;
constexpr std::size_t kUserRecordBuffer = 16384;

bool IsPrivateDirectoryOfOurs(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == OwnUid() &&
           (info.st_mode & kPermissionBits) == kPrivateDirectoryMode;
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// Why a directory we found (by lstat: a link planted under the expected name must not
// lead us elsewhere) cannot hold the socket; nothing when it can, once closed to others.
std::optional<std::string> UnfitDirectory(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return "is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return "is not a directory";
    if (info.st_uid != OwnUid()) return "belongs to another user";
    return std::nullopt;
}

// Why the shared name in /tmp is not ours to use; nothing when it is missing (we make it)
// or ours. One that others may write in may hold what they put there.
std::optional<std::string> UnfitSharedDirectory(const std::filesystem::path& directory) {
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::string("cannot be examined: ") + std::strerror(errno);
    }
    if (auto unfit = UnfitDirectory(info)) return unfit;
    if ((info.st_mode & kOthersWriteBits) != 0) return "is open to other users' writing";
    return std::nullopt;
}

std::filesystem::path HomeDirectory() {
    const char* home = std::getenv(kHomeVariable);
    if (home && home[0] == '/') return home;
    passwd record{};
    passwd* found = nullptr;
    std::vector<char> buffer(kUserRecordBuffer);
    if (::getpwuid_r(OwnUid(), &record, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

SocketLocation At(const std::filesystem::path& directory) {
    return {directory, directory / kSocketFileName, std::nullopt};
}

// Whether a server of this user answers at `socket`. Only a socket file of ours is tried,
// so the common case, with nothing there, costs no connection.
bool OurServerAnswersAt(const std::filesystem::path& socket) {
    struct stat info {};
    if (::lstat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != OwnUid()) {
        return false;
    }
    return ConnectToServer(socket).IsOpen();
}

}  // namespace

uid_t OwnUid() {
    return ::geteuid();
}

LocationInputs EnvironmentLocationInputs() {
    LocationInputs inputs;
    if (const char* runtime = std::getenv(kRuntimeDirectoryVariable)) {
        inputs.runtimeDirectory = runtime;
    }
    inputs.sharedFallback = kFallbackDirectoryPrefix + std::to_string(OwnUid());
    inputs.home = HomeDirectory();
    return inputs;
}

SocketLocation ChooseSocketLocation(const LocationInputs& inputs) {
    const auto& runtime = inputs.runtimeDirectory;
    if (runtime && runtime->starts_with('/') && IsPrivateDirectoryOfOurs(runtime->c_str())) {
        return At(std::filesystem::path(*runtime) / kSocketDirectoryName);
    }
    const SocketLocation shared = At(inputs.sharedFallback);
    if (!inputs.home.is_absolute()) return shared;
    SocketLocation own = At(inputs.home / kPrivateFallbackDirectory);
    if (const auto unfit = UnfitSharedDirectory(inputs.sharedFallback)) {
        own.detour = Quoted(shared.directory) + " " + *unfit + "; using " + Quoted(own.directory) +
                     " instead";
        return own;
    }
    // A server that went home while the name in /tmp was taken stays there when the name
    // is free again: the tools and a second server must look where it is, not start afresh.
    if (OurServerAnswersAt(own.socket) && !OurServerAnswersAt(shared.socket)) {
        own.detour = "the running simulator is at " + Quoted(own.directory) + ", not in " +
                     Quoted(shared.directory);
        return own;
    }
    return shared;
}

SocketLocation ServedSocketLocation() {
    return ChooseSocketLocation(EnvironmentLocationInputs());
}

std::filesystem::path SocketPath() {
    return ServedSocketLocation().socket;
}

std::optional<std::string> PrepareSocketDirectory(const std::filesystem::path& directory) {
    int made = ::mkdir(directory.c_str(), kPrivateDirectoryMode);
    // The private fallback's parent (the user's cache directory) may not be there yet.
    if (made != 0 && errno == ENOENT &&
        (::mkdir(directory.parent_path().c_str(), kPrivateDirectoryMode) == 0 || errno == EEXIST)) {
        made = ::mkdir(directory.c_str(), kPrivateDirectoryMode);
    }
    if (made != 0 && errno != EEXIST) {
        return "cannot create " + Quoted(directory) + ": " + std::strerror(errno);
    }
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0) {
        return "cannot examine " + Quoted(directory) + ": " + std::strerror(errno);
    }
    if (const auto unfit = UnfitDirectory(info)) {
        return Quoted(directory) + " " + *unfit + "; refusing to use it";
    }
    if ((info.st_mode & kOthersBits) != 0 &&
        ::chmod(directory.c_str(), kPrivateDirectoryMode) != 0) {
        return "cannot close " + Quoted(directory) + " to other users: " + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace tiltrix::served
