#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/hid/served/socket_location.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::sim {

// The server's place in the socket directory: the lock that makes it the only server of
// its user, and the listening socket, which appears under its name only once it listens.
class ServerSocket {
public:
    // Refuses (null, with the reason) when the directory is not fit, another server holds
    // the lock, or the socket cannot be made. A socket file left by a server that died is
    // replaced.
    static std::unique_ptr<ServerSocket> Open(const served::SocketLocation& location,
                                              std::string& refusal);
    ~ServerSocket();
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    int ListenDescriptor() const { return listening_.Get(); }
    const std::filesystem::path& Path() const { return path_; }

    // Readable when something in the socket's directory went away.
    int DepartureDescriptor() const { return departures_.Get(); }
    // Whether our socket is gone from its place (removed with its directory, say, by
    // whoever cleans up /tmp): no tool can reach the server any more. Takes the pending
    // departures.
    bool Vanished();

    // Removes the socket and releases the lock, so that another server may start.
    void Close();

private:
    ServerSocket(hid::UniqueFd lock, hid::UniqueFd listening, std::filesystem::path path);

    hid::UniqueFd lock_;
    hid::UniqueFd listening_;
    std::filesystem::path path_;
    hid::UniqueFd departures_;
    // The socket file's identity, to tell it from one that took its name.
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace tiltrix::sim
