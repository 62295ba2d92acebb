#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/hid/notice_waitable.h"
#include "platform/hid/served/doorbell.h"

namespace tiltrix::sim {

// How a server is told to stop, and how the one who asked learns that the socket is gone.
class StopSignal {
public:
    // Ready from the stop request on, for good: every connection's wait sees it.
    hid::NoticeWaitable Waitable() const { return requested_.Waitable(); }
    // Safe in a signal handler.
    void Request() { requested_.Ring(); }
    bool Requested() const { return requested_.Rung(); }

    // The socket is gone and the lock released: another server may start.
    void MarkReleased();
    bool WaitReleased(std::chrono::milliseconds limit);

private:
    served::Doorbell requested_;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
};

}  // namespace tiltrix::sim
