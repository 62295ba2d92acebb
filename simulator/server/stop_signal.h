#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::sim {

// How a server is told to stop, and how the one who asked learns that the socket is gone.
class StopSignal {
public:
    StopSignal();

    // Readable from the stop request on, for good: every connection's wait sees it.
    int Descriptor() const { return requested_.Get(); }
    // Safe in a signal handler.
    void Request();
    bool Requested() const;

    // The socket is gone and the lock released: another server may start.
    void MarkReleased();
    bool WaitReleased(std::chrono::milliseconds limit);

private:
    hid::UniqueFd requested_;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
};

}  // namespace tiltrix::sim
