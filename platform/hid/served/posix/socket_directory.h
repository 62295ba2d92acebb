#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/hid/served/socket_location.h"

namespace tiltrix::served {

inline constexpr const char* kRuntimeDirectoryVariable = "XDG_RUNTIME_DIR";
inline constexpr const char* kHomeVariable = "HOME";
inline constexpr const char* kSocketDirectoryName = "tiltrix-sim";
inline constexpr const char* kFallbackDirectoryPrefix = "/tmp/tiltrix-sim-";
// Under the home directory, when the name in /tmp is not ours to use.
inline constexpr const char* kPrivateFallbackDirectory = ".cache/tiltrix-sim";
inline constexpr const char* kSocketFileName = "socket";
// Held by the running server, so that a second one knows it is not alone.
inline constexpr const char* kLockFileName = "lock";

// What the choice of the socket's place depends on.
struct LocationInputs {
    std::optional<std::string> runtimeDirectory;  // XDG_RUNTIME_DIR
    std::filesystem::path sharedFallback;         // /tmp/tiltrix-sim-<uid>
    std::filesystem::path home;                   // empty when unknown
};

// The inputs as this process's environment gives them: the home directory from HOME, or
// from the user database without it.
LocationInputs EnvironmentLocationInputs();

// Under XDG_RUNTIME_DIR when that is a private directory of this user; else in /tmp,
// unless the name there is taken (not a directory, a link, another user's, or open to
// others' writing): then in a directory of the user's own under the home directory. A
// server of this user that answers in the home directory, while none answers in /tmp, keeps
// the choice there after the name in /tmp is free again. The server and the tools decide
// alike from the same environment and the server that runs.
SocketLocation ChooseSocketLocation(const LocationInputs& inputs);

// Creates the socket's directory (mode 0700, and its parent the same way when that is
// missing too) and makes sure it is fit to hold the socket: a real directory, not a link,
// owned by this user and closed to everyone else. Returns why not when it is not.
std::optional<std::string> PrepareSocketDirectory(const std::filesystem::path& directory);

// The user the simulator serves and the tools trust: the effective one, which is the one
// the kernel reports for a socket's peer and gives the files we create.
uid_t OwnUid();

}  // namespace tiltrix::served
