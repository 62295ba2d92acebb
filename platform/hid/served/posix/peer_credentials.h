#pragma once

#include <sys/types.h>

#include <optional>

namespace tiltrix::served {

// The user of the process at the other end of a connected Unix socket, as the kernel
// vouches for it; nothing when it cannot tell.
std::optional<uid_t> PeerUid(int socket);
// The process at the other end, as the kernel names it; nothing when it cannot tell.
std::optional<pid_t> PeerProcessId(int socket);

// Only the user's own processes are served and trusted, in both directions: another
// user's tool could reach into our modules, another user's server could hand our tools
// modules that are not ours.
bool IsTrustedPeer(std::optional<uid_t> peer, uid_t own);

}  // namespace tiltrix::served
