#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_protocol.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::sim {

// The server's end of one connection: requests come in a read at a time, and only when
// none is waiting; answers go out as they are made, what the socket does not take at once
// waiting in a buffer. Both stay within kMaxBufferedBytes; the socket never blocks.
class PeerChannel {
public:
    enum class State {
        Open,
        PeerLeft,      // hung up, or shut its sending side, with no whole request left
        Broken,        // sent something other than protocol lines
        Overrun,       // asked on while its answers piled up unread
        Stalled,       // took nothing of its answers for kServerSendLimit
        SocketFailed,  // the socket refused the answers, or to be made non-blocking
    };

    explicit PeerChannel(hid::UniqueFd socket);

    int Descriptor() const { return socket_.Get(); }
    // What to poll the socket for now: input while no whole request waits, output while
    // answers wait to be sent.
    short WantedEvents() const;
    // Whether a request may be waiting already, so the caller must not wait for the socket.
    bool MayHaveRequest() const { return !wantsInput_ && state_ == State::Open; }
    // When unsent answers must have moved; nothing while none wait.
    std::optional<served::Deadline> SendDeadline() const;

    // Takes what poll() said of the socket: reads once, sends what it can.
    void Serve(short revents);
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

    hid::UniqueFd socket_;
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
