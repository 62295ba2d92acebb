#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tiltrix::served {

// Where the simulator serves and the tools look for it: a Unix socket in a private
// directory on POSIX systems, a named pipe whose name holds the user on Windows (with no
// directory).
struct SocketLocation {
    std::filesystem::path directory;
    std::filesystem::path socket;
    // Why the socket is not in /tmp, where it would be without XDG_RUNTIME_DIR: the name
    // there is not ours to use, or the running server is elsewhere. Nothing otherwise.
    std::optional<std::string> detour;
};

// Where the simulator's socket lives for this user, from the environment as it is now.
SocketLocation ServedSocketLocation();
std::filesystem::path SocketPath();

}  // namespace tiltrix::served
