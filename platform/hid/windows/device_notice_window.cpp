/*
 * Counts HID arrivals and removals on a background thread and hands them to the caller's thread.
 * The constructor starts Run and blocks until it has either published `window_` or given up. From
 * then on WindowProcedure raises `count_` and sets `pending_`, and ProcessPending takes the count
 * back down to zero on the thread that calls it. The destructor closes the window, which ends the
 * message loop, and joins the thread before it closes the event.
 */
#include "platform/hid/windows/device_notice_window.h"

// The notices' header needs <windows.h> first.
#include <dbt.h>

#include "platform/hid/windows/hid_library.h"

namespace tiltrix::hid {
namespace {

constexpr wchar_t kWindowClass[] = L"TiltrixHidNoticeWindow";

}  // namespace

DeviceNoticeWindow::DeviceNoticeWindow() : pending_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (pending_ == nullptr) return;
    const HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (started == nullptr) return;
    thread_ = std::thread(&DeviceNoticeWindow::Run, this, started);
    // The window exists, or never will, once the thread says so.
    ::WaitForSingleObject(started, INFINITE);
    ::CloseHandle(started);
}

DeviceNoticeWindow::~DeviceNoticeWindow() {
    if (thread_.joinable()) {
        // Posted rather than destroyed here, since only the thread that created a window may
        // destroy it.
        if (window_ != nullptr) ::PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    if (pending_ != nullptr) ::CloseHandle(pending_);
}

void DeviceNoticeWindow::ProcessPending(const std::function<void()>& notify) {
    // Reset before the count is taken: a notice between the two sets the event again.
    ::ResetEvent(pending_);
    // Taking the whole count at once leaves notices that arrive during the callbacks to the next
    // call.
    for (unsigned count = count_.exchange(0); count > 0; --count) notify();
}

void DeviceNoticeWindow::Run(HANDLE started) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DeviceNoticeWindow::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    // A second host in the process finds the class there already.
    ::RegisterClassExW(&windowClass);
    // A message-only window receives no broadcasts, so the notices depend on the registration
    // below.
    const HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                          nullptr, instance, nullptr);
    HDEVNOTIFY registration = nullptr;
    if (window != nullptr) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        ::HidD_GetHidGuid(&filter.dbcc_classguid);
        registration = ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (registration == nullptr) {
            ::DestroyWindow(window);
        } else {
            // Set before `started` is signalled, so the constructor returns with the final value.
            window_ = window;
        }
    }
    ::SetEvent(started);
    // The window is gone or was never made, so there are no messages to wait for.
    if (registration == nullptr) return;
    MSG message{};
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::UnregisterDeviceNotification(registration);
}

LRESULT CALLBACK DeviceNoticeWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam) {
    auto* self = reinterpret_cast<DeviceNoticeWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // `self` is null for messages sent during window creation, before Run stores the pointer.
    if (message == WM_DEVICECHANGE && self != nullptr &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        // Counted before the event is set, so a caller woken by this notice finds it in the count.
        ++self->count_;
        ::SetEvent(self->pending_);
        return TRUE;
    }
    if (message == WM_CLOSE) {
        ::DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tiltrix::hid
