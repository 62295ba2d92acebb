#include "simulator/server/peer_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "platform/hid/served/served_limits.h"
#include "simulator/server/connection_limits.h"

namespace tiltrix::sim {

PeerChannel::PeerChannel(hid::UniqueFd socket) : socket_(std::move(socket)) {
    const int flags = ::fcntl(socket_.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket_.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        End(State::SocketFailed);
    }
}

short PeerChannel::WantedEvents() const {
    short events = 0;
    if (wantsInput_ && !inputEnded_) events |= POLLIN;
    if (!unsent_.empty()) events |= POLLOUT;
    return events;
}

std::optional<served::Deadline> PeerChannel::SendDeadline() const {
    if (unsent_.empty()) return std::nullopt;
    return moveBy_;
}

void PeerChannel::Serve(short revents) {
    constexpr short kSocketGone = POLLHUP | POLLERR;
    if (!Ended() && !unsent_.empty() && (revents & (POLLOUT | kSocketGone)) != 0) SendPending();
    if (!Ended() && wantsInput_ && !inputEnded_ && (revents & (POLLIN | kSocketGone)) != 0) {
        Receive();
    }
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
    const ssize_t got = ::recv(socket_.Get(), chunk.data(), std::min(chunk.size(), room), 0);
    if (got > 0) {
        const auto length = static_cast<std::size_t>(got);
        framer_.Append(std::string_view(chunk.data(), length));
        unparsed_ += length;
        mostBuffered_ = std::max(mostBuffered_, Buffered());
        wantsInput_ = false;
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        // What it sent before it left is still answered.
        inputEnded_ = true;
        wantsInput_ = false;
    }
}

std::optional<served::Line> PeerChannel::NextRequest() {
    if (Ended()) return std::nullopt;
    if (auto text = framer_.Next()) {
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
    if (unsent_.empty()) moveBy_ = served::DeadlineAfter(served::kServerSendLimit);
    unsent_ += text;
    mostBuffered_ = std::max(mostBuffered_, Buffered());
    SendPending();
}

void PeerChannel::SendPending() {
    while (!unsent_.empty()) {
        // MSG_NOSIGNAL: a peer that has gone must not kill the server with SIGPIPE.
        const ssize_t sent = ::send(socket_.Get(), unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            unsent_.erase(0, static_cast<std::size_t>(sent));
            moveBy_ = served::DeadlineAfter(served::kServerSendLimit);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            End(State::SocketFailed);
            return;
        }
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
