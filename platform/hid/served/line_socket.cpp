#include "platform/hid/served/line_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/hid/served/peer_credentials.h"
#include "platform/hid/served/socket_location.h"

namespace tiltrix::served {
namespace {

constexpr std::size_t kReceiveChunk = 4096;

bool WaitWritable(int fd, Deadline deadline) {
    for (;;) {
        pollfd watched{fd, POLLOUT, 0};
        const int ready = ::poll(&watched, 1, PollTimeoutUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready > 0) return (watched.revents & POLLOUT) != 0;
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

}  // namespace

LineSocket::LineSocket(hid::UniqueFd socket) : socket_(std::move(socket)) {
    if (!socket_.IsOpen()) {
        closed_ = true;
        return;
    }
    const int flags = ::fcntl(socket_.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket_.Get(), F_SETFL, flags | O_NONBLOCK) != 0) closed_ = true;
}

bool LineSocket::Send(const Line& line, Deadline deadline) {
    if (!socket_.IsOpen()) return false;
    const std::string text = EncodeLine(line);
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL: a peer that has gone must not kill the process with SIGPIPE.
        const ssize_t got =
            ::send(socket_.Get(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (got > 0) {
            sent += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitWritable(socket_.Get(), deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

LineSocket::Fill LineSocket::FillOnce() {
    std::array<char, kReceiveChunk> chunk;
    const ssize_t got = ::recv(socket_.Get(), chunk.data(), chunk.size(), 0);
    if (got > 0) {
        framer_.Append(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        return Fill::Got;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Fill::Empty;
    return Fill::Closed;
}

std::optional<Line> LineSocket::NextLine(bool& broken) {
    if (auto text = framer_.Next()) {
        auto line = DecodeLine(*text);
        if (!line) broken = true;
        return line;
    }
    if (framer_.Overflowed()) broken = true;
    return std::nullopt;
}

LineSocket::Received LineSocket::Receive(Line& line, Deadline deadline, int wake) {
    for (;;) {
        bool broken = false;
        if (auto next = NextLine(broken)) {
            line = std::move(*next);
            return Received::Line;
        }
        if (broken) closed_ = true;
        if (closed_) return Received::Closed;

        std::array<pollfd, 2> watched{{{socket_.Get(), POLLIN, 0}, {wake, POLLIN, 0}}};
        const nfds_t count = wake >= 0 ? 2 : 1;
        const int ready = ::poll(watched.data(), count, PollTimeoutUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            closed_ = true;
            continue;
        }
        if (ready == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return Received::TimedOut;
            continue;
        }
        if (watched[0].revents != 0) {
            if (FillOnce() == Fill::Closed) closed_ = true;
            continue;
        }
        return Received::Woken;
    }
}

bool LineSocket::ReceiveAvailable(std::vector<Line>& lines) {
    for (;;) {
        bool broken = false;
        while (auto next = NextLine(broken)) lines.push_back(std::move(*next));
        if (broken) closed_ = true;
        if (closed_) return false;
        switch (FillOnce()) {
            case Fill::Got:
                break;
            case Fill::Empty:
                return true;
            case Fill::Closed:
                closed_ = true;
                break;
        }
    }
}

hid::UniqueFd ConnectToServer(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = socket.native();
    if (text.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);

    // Non-blocking: a server whose backlog is full refuses at once instead of stalling us.
    hid::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsOpen()) return {};
    int connected = -1;
    do {
        connected =
            ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0 || !IsTrustedPeer(PeerUid(fd.Get()), OwnUid())) return {};
    return fd;
}

}  // namespace tiltrix::served
