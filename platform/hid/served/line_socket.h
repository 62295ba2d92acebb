#pragma once

#include <filesystem>
#include <vector>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_protocol.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::served {

// One end of a connection that carries protocol lines. The socket does not block
// underneath, so every wait on it has a time limit. One thread may send while another
// receives; sends from several threads need a lock of their own.
class LineSocket {
public:
    explicit LineSocket(hid::UniqueFd socket);

    int Descriptor() const { return socket_.Get(); }

    // Sends the whole line before the deadline; false when time runs out or the peer is gone.
    bool Send(const Line& line, Deadline deadline);

    enum class Received { Line, TimedOut, Woken, Closed };
    // Waits for the next line until the deadline; `wake` becoming readable ends the wait
    // early (the caller drains it). Closed also stands for a peer that broke the protocol.
    Received Receive(Line& line, Deadline deadline, int wake = -1);
    // Takes the lines that have arrived, without waiting. False once the peer has gone or
    // broken the protocol; the lines it sent before are still handed out.
    bool ReceiveAvailable(std::vector<Line>& lines);

private:
    enum class Fill { Got, Empty, Closed };
    Fill FillOnce();
    // The next whole line from what has arrived; sets `broken` on garbage.
    std::optional<Line> NextLine(bool& broken);

    hid::UniqueFd socket_;
    LineFramer framer_;
    bool closed_ = false;
};

// Connects to a server at `socket` and makes sure it runs as this user. Closed when no
// such server answers there.
hid::UniqueFd ConnectToServer(const std::filesystem::path& socket);

}  // namespace tiltrix::served
