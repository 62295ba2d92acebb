/*
 * Opens a Unix stream socket to the server's path and hands it over only if the process there runs
 * as this user; each failure gives a closed handle.
 */
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/posix/peer_credentials.h"
#include "platform/hid/served/posix/socket_directory.h"

namespace tiltrix::served {

StreamHandle ConnectToServer(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = socket.native();
    // The path must leave room for its closing zero byte, so one exactly as long as sun_path is
    // refused too.
    if (text.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    // Non-blocking: a server whose backlog is full refuses at once instead of stalling us.
    hid::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsOpen()) return {};
    int connected = -1;
    do {
        connected =
            ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    // The peer is checked before the caller can send or read a byte; on a mismatch `fd` closes the
    // connection on return.
    if (connected != 0 || !IsTrustedPeer(PeerUid(fd.Get()), OwnUid())) return {};
    return fd;
}

}  // namespace tiltrix::served
