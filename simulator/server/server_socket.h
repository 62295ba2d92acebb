#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/hid/notice_waitable.h"
#include "platform/hid/served/socket_location.h"
#include "platform/hid/served/stream_handle.h"

namespace tiltrix::sim {

// The server's place where the tools find it, held so that it is the only server of its
// user. POSIX: a lock and a listening Unix socket in the socket directory, the socket
// appearing under its name only once it listens. Windows: the user's named pipe, its
// first instance made by us alone, with one instance always waiting for the next tool.
class ServerSocket {
public:
    // Refuses (null, with the reason) when another server of the user runs, the place is
    // not fit or taken, or the socket cannot be made. A socket file left by a server that
    // died is replaced.
    static std::unique_ptr<ServerSocket> Open(const served::SocketLocation& location,
                                              std::string& refusal);
    ~ServerSocket();
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    const std::filesystem::path& Path() const;

    // Ready while a tool waits to be taken in.
    hid::NoticeWaitable ArrivalWaitable() const;
    // The next tool that waits, when it runs as this user; another user's process is hung
    // up on before it can say anything. Nothing when no one (else) waits.
    std::optional<served::StreamHandle> Accept();

    // Ready when something may have taken the socket from its place; kNoNoticeWaitable
    // where nothing can.
    hid::NoticeWaitable DepartureWaitable() const;
    // Whether our socket is gone from its place (removed with its directory, say, by
    // whoever cleans up /tmp): no tool can reach the server any more. Takes the pending
    // departures.
    bool Vanished();

    // Takes the socket away, so that another server may start.
    void Close();

private:
    struct State;
    explicit ServerSocket(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tiltrix::sim
