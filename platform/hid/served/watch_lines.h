#pragma once

#include <cstdint>
#include <functional>

#include "platform/hid/served/served_protocol.h"

namespace tiltrix::served {

// The WATCH request a change watch opens its connection with; the server's answer comes
// as the first line on it.
Line WatchRequest();

// What a change watch makes of the lines on its connection to one server: the answer to
// WATCH, then a CHANGED notice per plug and unplug.
class WatchLines {
public:
    // announce: the server's modules are news; not so for the server already running
    // when the watch starts, whose modules the tool finds by its first scan.
    explicit WatchLines(bool announce) : announce_(announce) {}

    // Runs `notify` as the line calls for; false when the server broke the protocol.
    bool Take(const Line& line, const std::function<void()>& notify);
    // The server is gone: its modules went with it.
    void Dropped(const std::function<void()>& notify);

private:
    bool announce_;
    bool acknowledged_ = false;
    std::uint64_t servedInterfaces_ = 0;
};

}  // namespace tiltrix::served
