/*
 * Turns a wait into a fixed moment on the steady clock and that moment back into a poll() timeout,
 * so that several waits in a loop share one limit.
 */
#include "platform/hid/served/deadline.h"

#include <algorithm>
#include <climits>

namespace tiltrix::served {

Deadline DeadlineAfter(std::chrono::milliseconds wait) {
    const auto now = std::chrono::steady_clock::now();
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::max() - now);
    const auto bounded = std::max(wait, std::chrono::milliseconds::zero());
    return bounded >= room ? Deadline::max() : now + bounded;
}

int PollTimeoutUntil(Deadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A deadline already past gives 0, not a negative number, which poll() would take as no limit.
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

}  // namespace tiltrix::served
