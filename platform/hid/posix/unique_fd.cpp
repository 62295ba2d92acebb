/*
 * Moves leave -1 in the source and Reset skips negative values, so a descriptor that was handed
 * over is closed only by its new owner.
 */
#include "platform/hid/posix/unique_fd.h"

#include <unistd.h>

#include <utility>

namespace tiltrix::hid {

UniqueFd::~UniqueFd() {
    Reset();
}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void UniqueFd::Reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace tiltrix::hid
