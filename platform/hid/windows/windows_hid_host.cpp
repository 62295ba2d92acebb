/*
 * Lists, opens and watches HID interfaces by passing the work to the shared `calls_`. Paths are
 * wide strings towards Windows and UTF-8 towards callers, so a path from EnumerateInterfaces can
 * go straight into Open. For device changes a caller waits on DeviceChangeWaitable and then calls
 * ProcessDeviceChanges, which runs the stored callback from inside `notices_`.
 */
#include "platform/hid/windows/windows_hid_host.h"

#include <utility>

#include "platform/hid/windows/interface_order.h"
#include "platform/hid/windows/wide_text.h"
#include "platform/hid/windows/windows_hid_device.h"

namespace tiltrix::hid {

WindowsHidHost::WindowsHidHost(std::shared_ptr<WinHidCalls> calls,
                               std::unique_ptr<DeviceNoticeWindow> notices)
    : calls_(std::move(calls)), notices_(std::move(notices)) {}

WindowsHidHost::~WindowsHidHost() = default;

std::vector<InterfacePath> WindowsHidHost::EnumerateInterfaces() {
    std::vector<ListedInterface> listed;
    for (PresentInterface& present : calls_->PresentInterfaces()) {
        ListedInterface entry{std::move(present.path), std::move(present.usbDevice), std::nullopt,
                              std::nullopt};
        // An interface that cannot be opened stays in the list, with its attributes and serial
        // number left empty.
        const HANDLE probe = calls_->OpenInterface(entry.path, false);
        if (probe != INVALID_HANDLE_VALUE) {
            entry.attributes = calls_->Attributes(probe);
            entry.serial = calls_->SerialNumber(probe);
            calls_->Close(probe);
        }
        listed.push_back(std::move(entry));
    }
    // Sorting comes before the conversion because the returned paths no longer carry the
    // attributes and serial numbers.
    SortInterfaces(listed);
    std::vector<InterfacePath> paths;
    for (const ListedInterface& entry : listed) paths.push_back(Utf8FromWide(entry.path));
    return paths;
}

std::unique_ptr<HidDevice> WindowsHidHost::Open(const InterfacePath& path, OpenMode mode) {
    return OpenWindowsHidDevice(calls_, WideFromUtf8(path), mode);
}

void WindowsHidHost::SetDeviceChangeCallback(DeviceChangeCallback callback) {
    changeCallback_ = std::move(callback);
}

NoticeWaitable WindowsHidHost::DeviceChangeWaitable() const {
    return notices_ ? notices_->Waitable() : kNoNoticeWaitable;
}

void WindowsHidHost::ProcessDeviceChanges() {
    if (!notices_) return;
    // Notices with nobody listening are still taken, or the event would stay signalled.
    notices_->ProcessPending([this] {
        if (changeCallback_) changeCallback_();
    });
}

}  // namespace tiltrix::hid
