#include "platform/hid/served/served_change_watch.h"

#include <array>
#include <atomic>
#include <filesystem>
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

    // A connection to the server that runs now, its WATCH sent; null when none answers.
    std::unique_ptr<LineSocket> Watch() const;
    void Follow(std::unique_ptr<LineSocket> server);
    // Serves one connection until the server goes or the watch stops; false on the stop.
    bool FollowServer(LineSocket& server, bool announce);
    bool Stopped() const { return stop.Rung(); }
};

ServedChangeWatch::ServedChangeWatch() : state_(std::make_unique<State>()) {
    if (!state_->pending.IsOpen() || !state_->stop.IsOpen()) return;
    // The server that runs as the watch starts is asked at once, as on every system, so
    // that a change after the construction is never taken for the server's arrival.
    state_->follower = std::thread([state = state_.get(), server = state_->Watch().release()] {
        state->Follow(std::unique_ptr<LineSocket>(server));
    });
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

std::unique_ptr<LineSocket> ServedChangeWatch::State::Watch() const {
    StreamHandle connected = ConnectToServer(pipe);
    if (!connected.IsOpen()) return nullptr;
    auto server = std::make_unique<LineSocket>(std::move(connected));
    // Sent without waiting for the answer, which comes as the first line on the watch.
    if (!server->Send(WatchRequest(), DeadlineAfter(kAnswerMargin))) return nullptr;
    return server;
}

void ServedChangeWatch::State::Follow(std::unique_ptr<LineSocket> server) {
    // The server running as the watch starts is no news: the tool's first scan finds it.
    bool announce = false;
    for (;;) {
        if (server && !FollowServer(*server, announce)) return;
        server.reset();
        announce = true;
        const std::array<hid::NoticeWaitable, 1> stopping{stop.Waitable()};
        if (WaitForAny(stopping, static_cast<int>(kServerLookInterval.count())) == 0) return;
        server = Watch();
    }
}

bool ServedChangeWatch::State::FollowServer(LineSocket& server, bool announce) {
    WatchLines lines(announce);
    const auto notify = [this] { pending.Ring(); };
    for (;;) {
        Line line;
        switch (server.Receive(line, Deadline::max(), stop.Waitable())) {
            case LineSocket::Received::Line:
                if (lines.Take(line, notify)) continue;
                break;
            case LineSocket::Received::TimedOut:
                continue;
            case LineSocket::Received::Woken:
                return false;
            case LineSocket::Received::Closed:
                break;
        }
        lines.Dropped(notify);
        return true;
    }
}

}  // namespace tiltrix::served
