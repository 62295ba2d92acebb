#pragma once

#include <future>
#include <string>
#include <thread>

#include "platform/hid/hid_host.h"
#include "platform/hid/windows/session_names.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::hid {

// One handle's part in an interface's session: a named mutex per interface, which Windows
// gives up when its holder's process ends. A mutex belongs to the thread that took it,
// so a thread of the session's own takes it, holds it and lets it go; Release works from
// any thread. Two handles never share a session, even in one process.
class SessionMutex {
public:
    explicit SessionMutex(SessionNames names);
    ~SessionMutex();
    SessionMutex(const SessionMutex&) = delete;
    SessionMutex& operator=(const SessionMutex&) = delete;

    // Held, or Busy with the holder its record names, or Failed when Windows refused the
    // mutex. A holder that died without letting go left the mutex abandoned: that counts
    // as free.
    SessionClaim Claim(const SessionHolder& holder);
    void Release();

private:
    void Hold(SessionHolder holder, std::promise<SessionStatus> taken);

    SessionNames names_;
    HANDLE letGo_ = nullptr;
    std::thread holder_;
    bool held_ = false;
};

}  // namespace tiltrix::hid
