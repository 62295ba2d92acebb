/*
 * Moves bytes between one stream and two buffers, and keeps the state that ends the exchange. The
 * caller loops over Wait, Serve, NextRequest with Send, and CheckStall. wantsInput_ ties these
 * together: a read clears it, and only NextRequest, on finding no whole line, sets it again. The
 * first call to End fixes the state; after it nothing more is read, queued or sent.
 */
#include "simulator/server/peer_channel.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "platform/hid/served/served_limits.h"
#include "simulator/server/connection_limits.h"

namespace tiltrix::sim {

PeerChannel::PeerChannel(served::StreamHandle socket) : stream_(std::move(socket)) {
    if (!stream_.IsOpen()) End(State::SocketFailed);
}

served::ByteStream::Wake PeerChannel::Wait(int timeoutMs,
                                           std::span<const hid::NoticeWaitable> others) {
    const bool input = !Ended() && wantsInput_ && !inputEnded_;
    const bool output = !Ended() && !unsent_.empty();
    return stream_.Wait(input, output, timeoutMs, others);
}

std::optional<served::Deadline> PeerChannel::SendDeadline() const {
    if (unsent_.empty()) return std::nullopt;
    return moveBy_;
}

// Sending comes first because what leaves makes room for the read: with the bound still full,
// Receive would end the channel although the peer had begun to take its answers.
void PeerChannel::Serve() {
    if (!Ended() && !unsent_.empty()) SendPending();
    if (!Ended() && wantsInput_ && !inputEnded_) Receive();
}

void PeerChannel::Receive() {
    // Only what fits beside the unread answers: a peer that has filled the bound with them
    // and wants to ask more does not read.
    const std::size_t room = kMaxBufferedBytes - std::min(Buffered(), kMaxBufferedBytes);
    if (room == 0) {
        End(State::Overrun);
        return;
    }
    std::array<char, kReceiveChunk> chunk;
    std::size_t length = 0;
    const auto took =
        stream_.Receive(std::span<char>(chunk.data(), std::min(chunk.size(), room)), length);
    if (took == served::ByteStream::Took::Got) {
        framer_.Append(std::string_view(chunk.data(), length));
        unparsed_ += length;
        mostBuffered_ = std::max(mostBuffered_, Buffered());
        wantsInput_ = false;
    } else if (took == served::ByteStream::Took::Closed) {
        // What it sent before it left is still answered.
        inputEnded_ = true;
        // Makes MayHaveRequest true, so the caller goes on to NextRequest without sleeping; that
        // hands out the remaining lines and then ends the channel.
        wantsInput_ = false;
    }
}

std::optional<served::Line> PeerChannel::NextRequest() {
    if (Ended()) return std::nullopt;
    if (auto text = framer_.Next()) {
        // The line comes without its terminator, hence the extra one: a 9-character line takes 10
        // bytes off the count.
        unparsed_ -= text->size() + 1;
        auto line = served::DecodeLine(*text);
        if (!line) End(State::Broken);
        return line;
    }
    if (framer_.Overflowed()) {
        End(State::Broken);
    } else if (inputEnded_) {
        End(State::PeerLeft);
    } else {
        wantsInput_ = true;
    }
    return std::nullopt;
}

void PeerChannel::Send(const served::Line& answer) {
    if (Ended()) return;
    const std::string text = served::EncodeLine(answer);
    if (Buffered() + text.size() > kMaxBufferedBytes) {
        End(State::Overrun);
        return;
    }
    // Only an empty buffer starts the clock here. Restarting it for each answer would let a peer
    // that reads nothing put off the stall by asking more; otherwise only bytes that leave, in
    // SendPending, renew it.
    if (unsent_.empty()) moveBy_ = served::DeadlineAfter(served::kServerSendLimit);
    unsent_ += text;
    mostBuffered_ = std::max(mostBuffered_, Buffered());
    SendPending();
}

void PeerChannel::SendPending() {
    if (unsent_.empty()) return;
    const auto left = stream_.Push(unsent_);
    if (!left) {
        End(State::SocketFailed);
        return;
    }
    if (*left > 0) {
        unsent_.erase(0, *left);
        moveBy_ = served::DeadlineAfter(served::kServerSendLimit);
    }
}

void PeerChannel::CheckStall() {
    if (!Ended() && !unsent_.empty() && std::chrono::steady_clock::now() >= moveBy_) {
        End(State::Stalled);
    }
}

void PeerChannel::End(State state) {
    if (Ended()) return;
    state_ = state;
    unsent_.clear();
    unsent_.shrink_to_fit();
}

}  // namespace tiltrix::sim
