#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/hid/notice_waitable.h"
#include "platform/hid/served/byte_stream.h"
#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_protocol.h"
#include "platform/hid/served/stream_handle.h"

namespace tiltrix::sim {

// The server's end of one connection: requests come in a read at a time, and only when
// none is waiting; answers go out as they are made, what the connection does not take at
// once waiting in a buffer. Both stay within kMaxBufferedBytes; the connection never
// blocks.
class PeerChannel {
public:
    enum class State {
        Open,
        PeerLeft,      // hung up, or shut its sending side, with no whole request left
        Broken,        // sent something other than protocol lines
        Overrun,       // asked on while its answers piled up unread
        Stalled,       // took nothing of its answers for kServerSendLimit
        SocketFailed,  // the connection refused the answers, or to be made non-blocking
    };

    explicit PeerChannel(served::StreamHandle socket);

    // The process at the other end, as the system names it.
    std::optional<std::int64_t> PeerProcessId() const { return stream_.PeerProcessId(); }
    // Waits for what the channel wants now (input while no whole request waits, room while
    // answers wait to be sent) or for one of `others`, for at most `timeoutMs`.
    served::ByteStream::Wake Wait(int timeoutMs, std::span<const hid::NoticeWaitable> others);
    // Whether a request may be waiting already, so the caller must not wait for the socket.
    bool MayHaveRequest() const { return !wantsInput_ && state_ == State::Open; }
    // When unsent answers must have moved; nothing while none wait.
    std::optional<served::Deadline> SendDeadline() const;

    // Reads once when it wants input, sends what the connection takes; never waits.
    void Serve();
    // The next whole request; nothing when none has arrived (or the channel has ended).
    std::optional<served::Line> NextRequest();
    // Queues the answer and sends what the socket takes at once.
    void Send(const served::Line& answer);
    // Ends the channel when unsent answers have waited too long.
    void CheckStall();

    State Status() const { return state_; }
    bool Ended() const { return state_ != State::Open; }
    // Bytes held now (unsent answers and requests not yet taken), and the most held at once.
    std::size_t Buffered() const { return unsent_.size() + unparsed_; }
    std::size_t MostBuffered() const { return mostBuffered_; }

private:
    void Receive();
    void SendPending();
    void End(State state);

    served::ByteStream stream_;
    served::LineFramer framer_;
    std::size_t unparsed_ = 0;
    std::string unsent_;
    served::Deadline moveBy_{};
    bool wantsInput_ = true;
    bool inputEnded_ = false;
    State state_ = State::Open;
    std::size_t mostBuffered_ = 0;
};

}  // namespace tiltrix::sim
