#include "platform/hid/served/served_change_watch.h"

#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/hid/posix/unique_fd.h"
#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/posix/socket_directory.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/watch_lines.h"

namespace tiltrix::served {
namespace {

// A server appears by renaming its socket into place and goes by removing it.
constexpr std::uint32_t kDirectoryEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
constexpr std::size_t kEventBufferSize = 4096;

bool Watch(int epoll, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

hid::UniqueFd WatchDirectory(const std::filesystem::path& directory) {
    hid::UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch.IsOpen() ||
        ::inotify_add_watch(watch.Get(), directory.c_str(), kDirectoryEvents) < 0) {
        return {};
    }
    return watch;
}

}  // namespace

// The socket's directory shows a server starting or stopping; one epoll descriptor covers
// it and the connection to the running server.
struct ServedChangeWatch::State {
    std::filesystem::path socket;
    hid::UniqueFd epoll{::epoll_create1(EPOLL_CLOEXEC)};
    hid::UniqueFd directory;
    std::unique_ptr<LineSocket> server;
    WatchLines lines{false};

    // Whether the socket may have come or gone.
    bool DrainDirectoryEvents();
    void ConnectToServer(bool announce);
    void TakeServerLines(const std::function<void()>& notify);
    void DropServer(const std::function<void()>& notify);
};

ServedChangeWatch::ServedChangeWatch() : state_(std::make_unique<State>()) {
    const SocketLocation location = ServedSocketLocation();
    state_->socket = location.socket;
    // The directory is made now so that a server starting later can be seen arriving.
    if (!PrepareSocketDirectory(location.directory)) {
        state_->directory = WatchDirectory(location.directory);
    }
    if (state_->directory.IsOpen() && !Watch(state_->epoll.Get(), state_->directory.Get())) {
        state_->directory.Reset();
    }
    state_->ConnectToServer(/*announce=*/false);
}

ServedChangeWatch::~ServedChangeWatch() = default;

hid::NoticeWaitable ServedChangeWatch::Waitable() const {
    return state_->epoll.Get();
}

void ServedChangeWatch::ProcessPending(const std::function<void()>& notify) {
    State& state = *state_;
    const bool lookAgain = state.DrainDirectoryEvents();
    if (state.server) {
        state.TakeServerLines(notify);
        // A new server may already be in the old one's place.
        if (!state.server) state.ConnectToServer(/*announce=*/true);
    } else if (lookAgain) {
        state.ConnectToServer(/*announce=*/true);
    }
}

bool ServedChangeWatch::State::DrainDirectoryEvents() {
    if (!directory.IsOpen()) return false;
    bool lookAgain = false;
    alignas(inotify_event) char buffer[kEventBufferSize];
    for (;;) {
        const ssize_t got = ::read(directory.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return lookAgain;
        const auto end = static_cast<std::size_t>(got);
        for (std::size_t offset = 0; offset + sizeof(inotify_event) <= end;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            offset += sizeof event + event.len;
            const std::string_view named(name, ::strnlen(name, event.len));
            if ((event.mask & IN_Q_OVERFLOW) != 0 || named == kSocketFileName) lookAgain = true;
        }
    }
}

void ServedChangeWatch::State::ConnectToServer(bool announce) {
    hid::UniqueFd connected = served::ConnectToServer(socket);
    if (!connected.IsOpen()) return;
    auto connection = std::make_unique<LineSocket>(std::move(connected));
    // Sent without waiting for the answer, which comes as the first line on the watch.
    if (!connection->Send(WatchRequest(), DeadlineAfter(kAnswerMargin)) ||
        !Watch(epoll.Get(), connection->Descriptor())) {
        return;
    }
    server = std::move(connection);
    lines = WatchLines(announce);
}

void ServedChangeWatch::State::TakeServerLines(const std::function<void()>& notify) {
    std::vector<Line> received;
    bool alive = server->ReceiveAvailable(received);
    for (const Line& line : received) {
        if (!lines.Take(line, notify)) {
            alive = false;
            break;
        }
    }
    if (!alive) DropServer(notify);
}

void ServedChangeWatch::State::DropServer(const std::function<void()>& notify) {
    ::epoll_ctl(epoll.Get(), EPOLL_CTL_DEL, server->Descriptor(), nullptr);
    server.reset();
    lines.Dropped(notify);
}

}  // namespace tiltrix::served
