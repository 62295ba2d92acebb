#pragma once

namespace tiltrix::hid {

// What an event loop watches to learn that device notices are pending: a descriptor that
// turns readable on POSIX systems, an event object that turns signalled on Windows. The
// windows hand it to the toolkit's notifier of that kind; the command line asks NoticeReady.
#ifdef _WIN32
using NoticeWaitable = void*;  // a HANDLE
inline const NoticeWaitable kNoNoticeWaitable = nullptr;
#else
using NoticeWaitable = int;
inline constexpr NoticeWaitable kNoNoticeWaitable = -1;
#endif

// Whether `waitable` is ready now; never waits.
bool NoticeReady(NoticeWaitable waitable);

}  // namespace tiltrix::hid
