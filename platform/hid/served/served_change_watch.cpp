/*
 * Keeps one epoll descriptor readable while there may be news of served modules, from either the
 * socket's directory (inotify) or a kept connection to the server. ProcessPending empties the
 * directory events first, then takes the current server's lines or, without a server, tries to
 * connect. A new connection asks to watch; the server's first line gives its interface count, and
 * later lines give the count after each change. The last count is remembered because it decides
 * whether losing the server is worth a notice.
 */
#include "platform/hid/served/served_change_watch.h"

#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/served_protocol.h"
#include "platform/hid/served/socket_location.h"

namespace tiltrix::served {
namespace {

// A server appears by renaming its socket into place and goes by removing it.
constexpr std::uint32_t kDirectoryEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
constexpr std::size_t kEventBufferSize = 4096;
constexpr std::uint32_t kWatchSequence = 1;
constexpr std::uint64_t kMaxInterfaceCount = std::numeric_limits<std::uint32_t>::max();

bool Watch(int epoll, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

// Gives back a closed handle when either step fails, so callers need only test IsOpen.
// Non-blocking mode is what lets DrainDirectoryEvents read until nothing is left.
hid::UniqueFd WatchDirectory(const std::filesystem::path& directory) {
    hid::UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.IsOpen() ||
        ::inotify_add_watch(watch.Get(), directory.c_str(), kDirectoryEvents) < 0) {
        return {};
    }
    return watch;
}

std::optional<std::uint64_t> InterfaceCount(const Line& line) {
    if (line.arguments.size() != 1) return std::nullopt;
    return DecodeNumber(line.arguments[0], kMaxInterfaceCount);
}

}  // namespace

ServedChangeWatch::ServedChangeWatch() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    const SocketLocation location = ServedSocketLocation();
    socket_ = location.socket;
    // The directory is made now so that a server starting later can be seen arriving.
    if (!PrepareSocketDirectory(location.directory)) {
        directory_ = WatchDirectory(location.directory);
    }
    // A watch that epoll cannot report would never wake anybody, so it is dropped and
    // DrainDirectoryEvents then finds nothing to read.
    if (directory_.IsOpen() && !Watch(epoll_.Get(), directory_.Get())) directory_.Reset();
    // Modules already served at construction are the starting state, not a change, so their count
    // is stored without a notice.
    ConnectToServer(/*announce=*/false);
}

ServedChangeWatch::~ServedChangeWatch() = default;

void ServedChangeWatch::ProcessPending(const std::function<void()>& notify) {
    // Drained even while a server is connected, since unread events would keep the epoll
    // descriptor ready.
    const bool lookAgain = DrainDirectoryEvents();
    if (server_) {
        TakeServerLines(notify);
        // A new server may already be in the old one's place.
        if (!server_) ConnectToServer(/*announce=*/true);
    } else if (lookAgain) {
        ConnectToServer(/*announce=*/true);
    }
}

bool ServedChangeWatch::DrainDirectoryEvents() {
    if (!directory_.IsOpen()) return false;
    bool lookAgain = false;
    alignas(inotify_event) char buffer[kEventBufferSize];
    for (;;) {
        const ssize_t got = ::read(directory_.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return lookAgain;
        const auto end = static_cast<std::size_t>(got);
        for (std::size_t offset = 0; offset + sizeof(inotify_event) <= end;) {
            // The header is copied out before its fields are used. The name behind it is padded
            // with zero bytes that event.len counts: a 16-byte header with a 16-byte name field
            // moves the offset by 32, while strnlen finds the name's real end.
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            offset += sizeof event + event.len;
            const std::string_view named(name, ::strnlen(name, event.len));
            // After a queue overflow events are missing, and the socket's may be among them, so
            // that counts as a reason to look too.
            if ((event.mask & IN_Q_OVERFLOW) != 0 || named == kSocketFileName) lookAgain = true;
        }
    }
}

void ServedChangeWatch::ConnectToServer(bool announce) {
    hid::UniqueFd connected = served::ConnectToServer(socket_);
    if (!connected.IsOpen()) return;
    auto server = std::make_unique<LineSocket>(std::move(connected));
    // Sent without waiting for the answer, which comes as the first line on the watch.
    if (!server->Send({std::string(verb::kWatch), kWatchSequence, {}},
                      DeadlineAfter(kAnswerMargin)) ||
        !Watch(epoll_.Get(), server->Descriptor())) {
        return;
    }
    // The members change only once the request is sent and the descriptor registered; an earlier
    // failure closes the new socket and leaves the watch without a server.
    server_ = std::move(server);
    announce_ = announce;
    acknowledged_ = false;
    servedInterfaces_ = 0;
}

// The first line must acknowledge the watch request, and those after it must be change notices
// with sequence 0. Any other line, or one without exactly one valid count, ends the connection.
void ServedChangeWatch::TakeServerLines(const std::function<void()>& notify) {
    std::vector<Line> lines;
    bool alive = server_->ReceiveAvailable(lines);
    for (const Line& line : lines) {
        const auto count = InterfaceCount(line);
        if (!count) {
            alive = false;
        } else if (!acknowledged_ && line.verb == verb::kOk && line.sequence == kWatchSequence) {
            acknowledged_ = true;
            servedInterfaces_ = *count;
            if (announce_ && *count > 0) notify();
        } else if (acknowledged_ && line.verb == verb::kChanged && line.sequence == 0) {
            servedInterfaces_ = *count;
            notify();
        } else {
            alive = false;
        }
        if (!alive) break;
    }
    if (!alive) DropServer(notify);
}

void ServedChangeWatch::DropServer(const std::function<void()>& notify) {
    ::epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, server_->Descriptor(), nullptr);
    // The descriptor is taken out of epoll before this closes it. A server that never acknowledged
    // still has a count of 0 here, so its loss passes silently.
    server_.reset();
    // Its modules are gone with it.
    if (servedInterfaces_ > 0) notify();
    servedInterfaces_ = 0;
    acknowledged_ = false;
}

}  // namespace tiltrix::served
