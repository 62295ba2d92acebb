#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tiltrix::served {

inline constexpr const char* kRuntimeDirectoryVariable = "XDG_RUNTIME_DIR";
inline constexpr const char* kSocketDirectoryName = "tiltrix-sim";
inline constexpr const char* kFallbackDirectoryPrefix = "/tmp/tiltrix-sim-";
inline constexpr const char* kSocketFileName = "socket";
// Held by the running server, so that a second one knows it is not alone.
inline constexpr const char* kLockFileName = "lock";

struct SocketLocation {
    std::filesystem::path directory;
    std::filesystem::path socket;
};

// Where the simulator's socket lives for this user, from the environment as it is now:
// under XDG_RUNTIME_DIR when that is a private directory of this user, else in a
// directory of this user's own under /tmp.
SocketLocation ServedSocketLocation();
std::filesystem::path SocketPath();

// Creates the socket's directory (mode 0700) when it is missing and makes sure it is
// fit to hold the socket: a real directory, not a link, owned by this user and closed to
// everyone else. Returns why not when it is not.
std::optional<std::string> PrepareSocketDirectory(const std::filesystem::path& directory);

// The user the simulator serves and the tools trust: the effective one, which is the one
// the kernel reports for a socket's peer and gives the files we create.
uid_t OwnUid();

}  // namespace tiltrix::served
