#pragma once

#include <chrono>

namespace tiltrix::served {

using Deadline = std::chrono::steady_clock::time_point;

// The moment `wait` from now; very long waits end at the clock's last moment instead of
// wrapping around.
Deadline DeadlineAfter(std::chrono::milliseconds wait);
// The time left until `deadline` as poll() takes it: whole milliseconds rounded up, never
// negative.
int PollTimeoutUntil(Deadline deadline);

}  // namespace tiltrix::served
