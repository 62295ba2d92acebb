#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/hid/notice_waitable.h"
#include "platform/hid/served/stream_handle.h"

namespace tiltrix::served {

// One end of a connection between the simulator and a tool as bytes that never block:
// a non-blocking Unix socket on POSIX systems, an overlapped named pipe instance on
// Windows. One thread may send while another receives.
class ByteStream {
public:
    explicit ByteStream(StreamHandle handle);
    ~ByteStream();
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // False when there is no connection, or it could not be made non-blocking.
    bool IsOpen() const;

    enum class Took { Got, Empty, Closed };
    // Takes up to buffer.size() bytes of what has arrived; `got` tells how many.
    Took Receive(std::span<char> buffer, std::size_t& got);
    // Passes the front of `pending` on to the peer, as much as goes without waiting, and
    // returns how many bytes of it left for good, which the caller then drops; nothing when
    // the connection failed. Each call passes what is still pending, front first: on
    // Windows the front stays in flight until the pipe took it.
    std::optional<std::size_t> Push(std::string_view pending);

    enum class Woke { Stream, Other, TimedOut, Failed };
    struct Wake {
        Woke what = Woke::TimedOut;
        std::size_t other = 0;  // which of `others`, for Woke::Other
    };
    // Waits for arrivals (when `input`), for room to send (when `output`), or for one of
    // `others`, for at most `timeoutMs` (negative: no limit). TimedOut also stands for an
    // interrupted wait.
    Wake Wait(bool input, bool output, int timeoutMs,
              std::span<const hid::NoticeWaitable> others = {});

    // The process at the other end, as the system names it; nothing when it cannot tell.
    std::optional<std::int64_t> PeerProcessId() const;

#ifndef _WIN32
    int Descriptor() const;
#endif

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tiltrix::served
