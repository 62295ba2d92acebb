/*
 * Claims a session through a named mutex owned by a dedicated thread. Claim starts Hold and waits
 * for its promise; Hold takes the mutex, writes the record, answers, and sleeps until Release sets
 * `letGo_`.
 */
#include "platform/hid/windows/session_mutex.h"

#include <utility>

#include "platform/hid/windows/holder_record.h"

namespace tiltrix::hid {

SessionMutex::SessionMutex(SessionNames names)
    : names_(std::move(names)), letGo_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

SessionMutex::~SessionMutex() {
    // Must come before the event is closed, since Hold waits on it.
    Release();
    if (letGo_ != nullptr) ::CloseHandle(letGo_);
}

SessionClaim SessionMutex::Claim(const SessionHolder& holder) {
    if (held_) return {SessionStatus::Held, std::nullopt};
    if (letGo_ == nullptr) return {SessionStatus::Failed, std::nullopt};
    ::ResetEvent(letGo_);
    std::promise<SessionStatus> taken;
    std::future<SessionStatus> answer = taken.get_future();
    holder_ = std::thread(&SessionMutex::Hold, this, holder, std::move(taken));
    const SessionStatus status = answer.get();
    if (status == SessionStatus::Held) {
        held_ = true;
        return {SessionStatus::Held, std::nullopt};
    }
    // Hold has already answered and is returning; joining lets a later Claim assign a new thread.
    holder_.join();
    if (status == SessionStatus::Busy) {
        return {SessionStatus::Busy, HolderRecord::Read(names_.holderRecord)};
    }
    return {SessionStatus::Failed, std::nullopt};
}

void SessionMutex::Release() {
    if (!held_) return;
    ::SetEvent(letGo_);
    // Once joined, the record is cleared and the mutex is free for the next claim.
    holder_.join();
    held_ = false;
}

void SessionMutex::Hold(SessionHolder holder, std::promise<SessionStatus> taken) {
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, names_.mutex.c_str());
    if (mutex == nullptr) {
        taken.set_value(SessionStatus::Failed);
        return;
    }
    // A zero wait makes a taken mutex answer Busy at once.
    const DWORD waited = ::WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        taken.set_value(waited == WAIT_TIMEOUT ? SessionStatus::Busy : SessionStatus::Failed);
        return;
    }
    {
        // Written only while the mutex is held, and cleared before it is let go, so the
        // record never names anyone but the holder.
        const HolderRecord record(names_.holderRecord, holder);
        // Answered only after the record is written, so Claim does not return Held before that.
        taken.set_value(SessionStatus::Held);
        ::WaitForSingleObject(letGo_, INFINITE);
    }
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

}  // namespace tiltrix::hid
