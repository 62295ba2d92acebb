#pragma once

#include <functional>
#include <memory>

#include "platform/hid/notice_waitable.h"

namespace tiltrix::served {

// Learns of served modules coming and going: a server starting or stopping, and, on a
// connection kept for that, the running server's notice per plug and unplug. One
// waitable covers both.
class ServedChangeWatch {
public:
    ServedChangeWatch();
    ~ServedChangeWatch();
    ServedChangeWatch(const ServedChangeWatch&) = delete;
    ServedChangeWatch& operator=(const ServedChangeWatch&) = delete;

    // Ready while notices are pending.
    hid::NoticeWaitable Waitable() const;
    // Takes every pending notice without waiting. `notify` runs once per plug or unplug,
    // once when a server serving modules appears and once when such a server goes away.
    void ProcessPending(const std::function<void()>& notify);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tiltrix::served
