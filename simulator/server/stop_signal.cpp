/*
 * Latches the released flag under a mutex, so a wait that begins after MarkReleased still returns
 * true at once.
 */
#include "simulator/server/stop_signal.h"

namespace tiltrix::sim {

void StopSignal::MarkReleased() {
    std::lock_guard lock(mutex_);
    released_ = true;
    releasedChanged_.notify_all();
}

bool StopSignal::WaitReleased(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return releasedChanged_.wait_for(lock, limit, [this] { return released_; });
}

}  // namespace tiltrix::sim
