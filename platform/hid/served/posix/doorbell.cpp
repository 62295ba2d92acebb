/*
 * Builds the doorbell on an eventfd, whose kernel counter holds the rings: a write adds to it, a
 * read returns and clears it, and poll() sees it readable while it is above zero. WaitForAny polls
 * several such descriptors at once.
 */
#include "platform/hid/served/doorbell.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::served {

struct Doorbell::State {
    // Non-blocking, so that reading a zero counter fails instead of waiting; Take relies on this.
    hid::UniqueFd counter{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

Doorbell::Doorbell() : state_(std::make_unique<State>()) {}

Doorbell::~Doorbell() = default;

bool Doorbell::IsOpen() const {
    return state_->counter.IsOpen();
}

hid::NoticeWaitable Doorbell::Waitable() const {
    return state_->counter.Get();
}

void Doorbell::Ring() {
    const std::uint64_t one = 1;
    // A full counter already rings; a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(state_->counter.Get(), &one, sizeof one);
}

std::uint64_t Doorbell::Take() {
    std::uint64_t count = 0;
    // After three rings the first read gives 3 and the next one fails, which becomes 0.
    if (::read(state_->counter.Get(), &count, sizeof count) != sizeof count) return 0;
    return count;
}

bool Doorbell::Rung() const {
    pollfd watched{state_->counter.Get(), POLLIN, 0};
    // A zero timeout only looks: the count stays for Take.
    return ::poll(&watched, 1, 0) == 1;
}

int WaitForAny(std::span<const hid::NoticeWaitable> waitables, int timeoutMs) {
    std::vector<pollfd> watched;
    for (const int fd : waitables) watched.push_back({fd, POLLIN, 0});
    const int ready = ::poll(watched.data(), watched.size(), timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0) return errno == EINTR ? kWaitTimedOut : kWaitFailed;
    // When several are ready, the lowest index wins; the rest stay unreported until a later call.
    for (std::size_t i = 0; i < watched.size(); ++i) {
        if (watched[i].revents != 0) return static_cast<int>(i);
    }
    return kWaitTimedOut;
}

}  // namespace tiltrix::served
