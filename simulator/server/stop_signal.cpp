#include "simulator/server/stop_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tiltrix::sim {

StopSignal::StopSignal() : requested_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void StopSignal::Request() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(requested_.Get(), &one, sizeof one);
}

bool StopSignal::Requested() const {
    pollfd watched{requested_.Get(), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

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
