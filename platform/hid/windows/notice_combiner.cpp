#include "platform/hid/notice_combiner.h"

#include <mutex>
#include <thread>

#include "platform/windows/windows_api.h"

namespace tiltrix::hid {

// The parts' events stay signalled until their owners take the notices, so a watcher
// thread that saw one signals the combined event and then waits to be rearmed before it
// looks again. A single part needs no watcher: it is handed out as it is.
struct NoticeCombiner::State {
    std::vector<HANDLE> parts;
    HANDLE combined = nullptr;
    HANDLE rearm = nullptr;
    HANDLE stop = nullptr;
    std::mutex mutex;
    bool raised = false;
    std::thread watcher;

    void Watch() {
        std::vector<HANDLE> watched = parts;
        watched.push_back(stop);
        const HANDLE rearmOrStop[] = {rearm, stop};
        const auto count = static_cast<DWORD>(watched.size());
        for (;;) {
            const DWORD seen = ::WaitForMultipleObjects(count, watched.data(), FALSE, INFINITE);
            if (seen >= WAIT_OBJECT_0 + count - 1) return;  // stop, or the wait failed
            {
                std::lock_guard lock(mutex);
                raised = true;
                ::SetEvent(combined);
            }
            if (::WaitForMultipleObjects(2, rearmOrStop, FALSE, INFINITE) != WAIT_OBJECT_0) return;
        }
    }
};

NoticeCombiner::NoticeCombiner(const std::vector<NoticeWaitable>& parts)
    : state_(std::make_unique<State>()) {
    for (const NoticeWaitable part : parts) {
        if (part != kNoNoticeWaitable) state_->parts.push_back(part);
    }
    if (state_->parts.size() == 1) {
        state_->combined = state_->parts.front();
        return;
    }
    // WaitForMultipleObjects watches at most MAXIMUM_WAIT_OBJECTS, the stop event included.
    if (state_->parts.empty() || state_->parts.size() >= MAXIMUM_WAIT_OBJECTS) return;
    state_->combined = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    state_->rearm = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    state_->stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (state_->combined == nullptr || state_->rearm == nullptr || state_->stop == nullptr) return;
    state_->watcher = std::thread(&State::Watch, state_.get());
}

NoticeCombiner::~NoticeCombiner() {
    if (state_->watcher.joinable()) {
        ::SetEvent(state_->stop);
        state_->watcher.join();
    }
    if (state_->parts.size() != 1) {
        for (const HANDLE event : {state_->combined, state_->rearm, state_->stop}) {
            if (event != nullptr) ::CloseHandle(event);
        }
    }
}

NoticeWaitable NoticeCombiner::Waitable() const {
    if (state_->parts.size() != 1 && !state_->watcher.joinable()) return kNoNoticeWaitable;
    return state_->combined;
}

void NoticeCombiner::Rearm() {
    std::lock_guard lock(state_->mutex);
    if (!state_->raised) return;
    state_->raised = false;
    ::ResetEvent(state_->combined);
    ::SetEvent(state_->rearm);
}

}  // namespace tiltrix::hid
