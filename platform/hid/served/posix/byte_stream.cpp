/*
 * Implements the byte stream over a Unix socket that the constructor switches to non-blocking.
 * Receive and Push do what they can at once and report when the kernel has nothing to give or no
 * room left. The caller then goes to Wait, which polls the socket together with the caller's other
 * descriptors, and tries again.
 */
#include "platform/hid/served/byte_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "platform/hid/served/posix/peer_credentials.h"

namespace tiltrix::served {

struct ByteStream::State {
    hid::UniqueFd socket;
    bool open = false;
};

ByteStream::ByteStream(StreamHandle handle) : state_(std::make_unique<State>()) {
    state_->socket = std::move(handle);
    if (!state_->socket.IsOpen()) return;
    const int flags = ::fcntl(state_->socket.Get(), F_GETFL);
    // The existing flags are kept and O_NONBLOCK is added. If either call fails, the descriptor
    // stays owned but IsOpen() tells false.
    state_->open = flags >= 0 && ::fcntl(state_->socket.Get(), F_SETFL, flags | O_NONBLOCK) == 0;
}

ByteStream::~ByteStream() = default;

bool ByteStream::IsOpen() const {
    return state_->open;
}

int ByteStream::Descriptor() const {
    return state_->socket.Get();
}

ByteStream::Took ByteStream::Receive(std::span<char> buffer, std::size_t& got) {
    got = 0;
    const ssize_t read = ::recv(state_->socket.Get(), buffer.data(), buffer.size(), 0);
    if (read > 0) {
        got = static_cast<std::size_t>(read);
        return Took::Got;
    }
    // An interrupted read counts as Empty: bytes that are waiting make the next poll() return at
    // once, so none are lost.
    if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return Took::Empty;
    }
    return Took::Closed;
}

std::optional<std::size_t> ByteStream::Push(std::string_view pending) {
    std::size_t left = 0;
    while (left < pending.size()) {
        // MSG_NOSIGNAL: a peer that has gone must not kill the process with SIGPIPE.
        const ssize_t sent = ::send(state_->socket.Get(), pending.data() + left,
                                    pending.size() - left, MSG_NOSIGNAL);
        if (sent > 0) {
            left += static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The kernel's buffer is full. If 4096 of 10000 pending bytes went out, this returns
            // 4096 and the caller offers the other 5904 once Wait reports room.
            return left;
        } else {
            // Bytes sent earlier in this call go unreported, so the caller cannot resume after
            // this.
            return std::nullopt;
        }
    }
    return left;
}

ByteStream::Wake ByteStream::Wait(bool input, bool output, int timeoutMs,
                                  std::span<const hid::NoticeWaitable> others) {
    short events = 0;
    if (input) events |= POLLIN;
    if (output) events |= POLLOUT;
    // The socket takes slot 0, so others[i] sits in slot i + 1 and the index is shifted back
    // below.
    std::vector<pollfd> watched{{state_->socket.Get(), events, 0}};
    for (const int other : others) watched.push_back({other, POLLIN, 0});
    const int ready = ::poll(watched.data(), watched.size(), timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0) return {errno == EINTR ? Woke::TimedOut : Woke::Failed};
    // Others first: a stop or a wake outranks the peer's traffic.
    for (std::size_t i = 1; i < watched.size(); ++i) {
        if (watched[i].revents != 0) return {Woke::Other, i - 1};
    }
    // poll() reports a hang-up or an error even when not asked for, so these wake as Stream too
    // and the next Receive or Push finds out what happened.
    if (watched[0].revents != 0) return {Woke::Stream};
    return {Woke::TimedOut};
}

std::optional<std::int64_t> ByteStream::PeerProcessId() const {
    const auto pid = served::PeerProcessId(state_->socket.Get());
    return pid ? std::optional<std::int64_t>(*pid) : std::nullopt;
}

}  // namespace tiltrix::served
