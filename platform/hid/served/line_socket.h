#pragma once

#include <atomic>
#include <filesystem>
#include <vector>

#include "platform/hid/notice_waitable.h"
#include "platform/hid/served/byte_stream.h"
#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_protocol.h"
#include "platform/hid/served/stream_handle.h"

namespace tiltrix::served {

// One end of a connection that carries protocol lines. The connection does not block
// underneath, so every wait on it has a time limit. One thread may send while another
// receives; sends from several threads need a lock of their own.
class LineSocket {
public:
    explicit LineSocket(StreamHandle socket);

#ifndef _WIN32
    int Descriptor() const {
        return stream_.Descriptor();
    }
#endif

    // Sends the whole line before the deadline; false when time runs out or the peer is
    // gone, and for every send after that.
    bool Send(const Line& line, Deadline deadline);

    enum class Received { Line, TimedOut, Woken, Closed };
    // Waits for the next line until the deadline; `wake` turning ready ends the wait early
    // (the caller takes its rings). Closed also stands for a peer that broke the protocol.
    Received Receive(Line& line, Deadline deadline,
                     hid::NoticeWaitable wake = hid::kNoNoticeWaitable);
    // Takes the lines that have arrived, without waiting. False once the peer has gone or
    // broken the protocol; the lines it sent before are still handed out.
    bool ReceiveAvailable(std::vector<Line>& lines);

private:
    enum class Fill { Got, Empty, Closed };
    Fill FillOnce();
    // The next whole line from what has arrived; sets `broken` on garbage.
    std::optional<Line> NextLine(bool& broken);

    ByteStream stream_;
    LineFramer framer_;
    bool closed_ = false;
    // A send given up half way leaves the peer a broken line: nothing may follow it.
    std::atomic<bool> sendFailed_ = false;
};

// Connects to a server at `socket` and makes sure it runs as this user. Closed when no
// such server answers there.
StreamHandle ConnectToServer(const std::filesystem::path& socket);

}  // namespace tiltrix::served
