/*
 * Reads the user at the other end of a Unix socket from the kernel and compares it with our own; a
 * failed query gives no user, which never matches.
 */
#include "platform/hid/served/peer_credentials.h"

#include <sys/socket.h>

namespace tiltrix::served {

std::optional<uid_t> PeerUid(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

bool IsTrustedPeer(std::optional<uid_t> peer, uid_t own) {
    return peer.has_value() && *peer == own;
}

}  // namespace tiltrix::served
