/*
 * Pairs a kernel event with a counter, so that one thread can sleep until another rings and then
 * learn how many rings are owed. Ring counts before it sets the event and Take resets the event
 * before it empties the count; while both keep that order, no ring is left counted behind an unset
 * event. WaitForAny sleeps on several such events at once.
 */
#include "platform/hid/served/doorbell.h"

#include <atomic>
#include <vector>

#include "platform/hid/served/windows/unique_handle.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::served {

// A manual-reset event beside the count: the event says "look", the count says how much.
struct Doorbell::State {
    UniqueHandle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<std::uint64_t> count{0};
};

Doorbell::Doorbell() : state_(std::make_unique<State>()) {}

Doorbell::~Doorbell() = default;

bool Doorbell::IsOpen() const {
    return state_->event.IsOpen();
}

hid::NoticeWaitable Doorbell::Waitable() const {
    return state_->event.Get();
}

void Doorbell::Ring() {
    // A Take between these two steps collects this ring before the event is set, so a woken waiter
    // may find a count of 0.
    state_->count.fetch_add(1);
    ::SetEvent(state_->event.Get());
}

std::uint64_t Doorbell::Take() {
    // Reset before the count is read: a ring in between sets the event again after.
    ::ResetEvent(state_->event.Get());
    return state_->count.exchange(0);
}

bool Doorbell::Rung() const {
    return state_->count.load() > 0;
}

int WaitForAny(std::span<const hid::NoticeWaitable> waitables, int timeoutMs) {
    std::vector<HANDLE> handles;
    // Maps a position in `handles` back to the caller's: for {none, A, B} it holds {1, 2}, so a
    // signal on B returns 2.
    std::vector<int> indices;
    for (std::size_t i = 0; i < waitables.size(); ++i) {
        if (waitables[i] == hid::kNoNoticeWaitable) continue;
        handles.push_back(waitables[i]);
        indices.push_back(static_cast<int>(i));
    }
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    // WaitForMultipleObjects refuses an empty list, so the time is slept away instead; without a
    // limit nothing could ever end that sleep.
    if (handles.empty()) {
        if (timeout == INFINITE) return kWaitFailed;
        ::Sleep(timeout);
        return kWaitTimedOut;
    }
    // More than MAXIMUM_WAIT_OBJECTS handles make this call fail, which ends in kWaitFailed.
    const DWORD result = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                                  handles.data(), FALSE, timeout);
    if (result == WAIT_TIMEOUT) return kWaitTimedOut;
    if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) {
        return indices[result - WAIT_OBJECT_0];
    }
    return kWaitFailed;
}

}  // namespace tiltrix::served
