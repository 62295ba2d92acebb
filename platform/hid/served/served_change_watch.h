#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/hid/served/line_socket.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::served {

// Learns of served modules coming and going: the socket's directory shows a server
// starting or stopping, and a running server pushes a notice per plug and unplug on a
// connection kept for that. One descriptor covers both.
class ServedChangeWatch {
public:
    ServedChangeWatch();
    ~ServedChangeWatch();
    ServedChangeWatch(const ServedChangeWatch&) = delete;
    ServedChangeWatch& operator=(const ServedChangeWatch&) = delete;

    // Readable while notices are pending.
    int Descriptor() const { return epoll_.Get(); }
    // Takes every pending notice without waiting. `notify` runs once per plug or unplug,
    // once when a server serving modules appears and once when such a server goes away.
    void ProcessPending(const std::function<void()>& notify);

private:
    // Whether the socket may have come or gone.
    bool DrainDirectoryEvents();
    // announce: the server's modules are news; not so for the server already running
    // when the watch starts, whose modules the tool finds by its first scan.
    void ConnectToServer(bool announce);
    void TakeServerLines(const std::function<void()>& notify);
    void DropServer(const std::function<void()>& notify);

    std::filesystem::path socket_;
    hid::UniqueFd epoll_;
    hid::UniqueFd directory_;
    std::unique_ptr<LineSocket> server_;
    bool announce_ = false;
    bool acknowledged_ = false;
    std::uint64_t servedInterfaces_ = 0;
};

}  // namespace tiltrix::served
