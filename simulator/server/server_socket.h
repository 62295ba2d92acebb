#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/hid/served/socket_location.h"
#include "platform/hid/unique_fd.h"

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

    // Removes the socket and releases the lock, so that another server may start.
    void Close();

private:
    ServerSocket(hid::UniqueFd lock, hid::UniqueFd listening, std::filesystem::path path)
        : lock_(std::move(lock)), listening_(std::move(listening)), path_(std::move(path)) {}

    hid::UniqueFd lock_;
    hid::UniqueFd listening_;
    std::filesystem::path path_;
};

}  // namespace tiltrix::sim
