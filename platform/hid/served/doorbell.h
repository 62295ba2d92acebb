#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/hid/notice_waitable.h"

namespace tiltrix::served {

// A counter that a wait can watch: ringing adds one and makes it ready; taking reads and
// clears the count. An eventfd on POSIX systems, an event with a count on Windows.
class Doorbell {
public:
    Doorbell();
    ~Doorbell();
    Doorbell(const Doorbell&) = delete;
    Doorbell& operator=(const Doorbell&) = delete;

    // False when the system gave no object for it.
    bool IsOpen() const;
    hid::NoticeWaitable Waitable() const;
    // Safe in a signal handler on POSIX systems.
    void Ring();
    // The rings since the last take; never waits.
    std::uint64_t Take();
    // Whether it was rung and not taken since; never waits.
    bool Rung() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;
inline constexpr int kWaitForever = -1;

// Waits until one of `waitables` is ready, for at most `timeoutMs` (kWaitForever: no
// limit). The index of one that is ready, kWaitTimedOut (also for an interrupted wait), or
// kWaitFailed. kNoNoticeWaitable entries are never ready.
int WaitForAny(std::span<const hid::NoticeWaitable> waitables, int timeoutMs);

}  // namespace tiltrix::served
