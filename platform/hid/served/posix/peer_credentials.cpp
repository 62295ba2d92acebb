/*
 * Asks the kernel who is at the other end of a connected Unix socket. One SO_PEERCRED query serves
 * both the user and the process lookup, and a failed query leaves both empty.
 */
#include "platform/hid/served/posix/peer_credentials.h"

#include <sys/socket.h>

namespace tiltrix::served {

namespace {

std::optional<ucred> PeerCredentials(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A record of another length would leave fields at their zero start values, and user 0 is
    // root, so it counts as no answer.
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return std::nullopt;
    }
    return credentials;
}

}  // namespace

std::optional<uid_t> PeerUid(int socket) {
    const auto credentials = PeerCredentials(socket);
    return credentials ? std::optional(credentials->uid) : std::nullopt;
}

std::optional<pid_t> PeerProcessId(int socket) {
    const auto credentials = PeerCredentials(socket);
    // 0: the peer lives in a process namespace that this one cannot see into.
    if (!credentials || credentials->pid <= 0) return std::nullopt;
    return credentials->pid;
}

// An unknown peer is refused, the same as another user's.
bool IsTrustedPeer(std::optional<uid_t> peer, uid_t own) {
    return peer.has_value() && *peer == own;
}

}  // namespace tiltrix::served
