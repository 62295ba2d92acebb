#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/hid/notice_waitable.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::hid {

// Learns of HID interfaces coming and going: a message-only window, registered for the
// HID interface class's notices, on a thread of its own, so that no caller needs a
// message loop. Each arrival or removal is counted and signals an event, which the
// caller's event loop watches; the callbacks then run on the caller's thread.
class DeviceNoticeWindow {
public:
    DeviceNoticeWindow();
    ~DeviceNoticeWindow();
    DeviceNoticeWindow(const DeviceNoticeWindow&) = delete;
    DeviceNoticeWindow& operator=(const DeviceNoticeWindow&) = delete;

    // Null when the window or its registration could not be made.
    HWND Window() const { return window_; }
    // Signalled while notices are pending; null when nothing can be learnt.
    NoticeWaitable Waitable() const { return window_ != nullptr ? pending_ : nullptr; }
    // Runs `notify` once per pending notice, and makes the event wait for the next one.
    void ProcessPending(const std::function<void()>& notify);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    void Run(HANDLE started);

    HANDLE pending_ = nullptr;
    std::atomic<unsigned> count_{0};
    HWND window_ = nullptr;
    std::thread thread_;
};

}  // namespace tiltrix::hid
