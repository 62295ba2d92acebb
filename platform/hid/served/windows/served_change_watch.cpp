#include "platform/hid/served/served_change_watch.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "platform/hid/served/doorbell.h"
#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/socket_location.h"
#include "platform/hid/served/watch_lines.h"

namespace tiltrix::served {

// A thread of its own follows the server: it looks for one at kServerLookInterval while
// none answers, keeps a WATCH connection to the one that does, and rings `pending` once
// for every notice the tool is owed. The tool's thread only takes the rings.
struct ServedChangeWatch::State {
    std::filesystem::path pipe = SocketPath();
    Doorbell pending;
    Doorbell stop;
    std::thread follower;

    // A connection to the server that runs now, with the server's answer to its WATCH, so
    // that no change after the return can be missed; null when none answers.
    struct Watching {
        std::unique_ptr<LineSocket> server;
        Line answer;
    };
    std::optional<Watching> Watch() const;
    void Follow(std::optional<Watching> watching);
    // Serves one connection until the server goes or the watch stops; false on the stop.
    bool FollowServer(Watching& watching, bool announce);
    bool Stopped() const { return stop.Rung(); }
};

ServedChangeWatch::ServedChangeWatch() : state_(std::make_unique<State>()) {
    if (!state_->pending.IsOpen() || !state_->stop.IsOpen()) return;
    // The server that runs as the watch starts is asked at once, as on every system, so
    // that a change after the construction is never taken for the server's arrival.
    auto first = std::make_shared<std::optional<State::Watching>>(state_->Watch());
    state_->follower =
        std::thread([state = state_.get(), first] { state->Follow(std::move(*first)); });
}

ServedChangeWatch::~ServedChangeWatch() {
    state_->stop.Ring();
    if (state_->follower.joinable()) state_->follower.join();
}

hid::NoticeWaitable ServedChangeWatch::Waitable() const {
    return state_->pending.Waitable();
}

void ServedChangeWatch::ProcessPending(const std::function<void()>& notify) {
    for (std::uint64_t owed = state_->pending.Take(); owed > 0; --owed) notify();
}

std::optional<ServedChangeWatch::State::Watching> ServedChangeWatch::State::Watch() const {
    StreamHandle connected = ConnectToServer(pipe);
    if (!connected.IsOpen()) return std::nullopt;
    Watching watching{std::make_unique<LineSocket>(std::move(connected)), {}};
    const Deadline deadline = DeadlineAfter(kAnswerMargin);
    if (!watching.server->Send(WatchRequest(), deadline) ||
        watching.server->Receive(watching.answer, deadline) != LineSocket::Received::Line) {
        return std::nullopt;
    }
    return watching;
}

void ServedChangeWatch::State::Follow(std::optional<Watching> watching) {
    // The server running as the watch starts is no news: the tool's first scan finds it.
    bool announce = false;
    for (;;) {
        if (watching && !FollowServer(*watching, announce)) return;
        watching.reset();
        announce = true;
        const std::array<hid::NoticeWaitable, 1> stopping{stop.Waitable()};
        if (WaitForAny(stopping, static_cast<int>(kServerLookInterval.count())) == 0) return;
        watching = Watch();
    }
}

bool ServedChangeWatch::State::FollowServer(Watching& watching, bool announce) {
    WatchLines lines(announce);
    const auto notify = [this] { pending.Ring(); };
    bool alive = lines.Take(watching.answer, notify);
    while (alive) {
        Line line;
        const auto received = watching.server->Receive(line, Deadline::max(), stop.Waitable());
        if (received == LineSocket::Received::Woken) return false;
        if (received == LineSocket::Received::Line) alive = lines.Take(line, notify);
        if (received == LineSocket::Received::Closed) alive = false;
    }
    lines.Dropped(notify);
    return true;
}

}  // namespace tiltrix::served
