#pragma once

#include <memory>

#include "platform/hid/hid_host.h"
#include "platform/hid/windows/device_notice_window.h"
#include "platform/hid/windows/win_hid_calls.h"

namespace tiltrix::hid {

// The HID host on Windows: the HID class driver's interfaces through `calls`, notices from
// `notices` (none when null).
class WindowsHidHost final : public HidHost {
public:
    WindowsHidHost(std::shared_ptr<WinHidCalls> calls, std::unique_ptr<DeviceNoticeWindow> notices);
    ~WindowsHidHost() override;

    std::vector<InterfacePath> EnumerateInterfaces() override;
    std::unique_ptr<HidDevice> Open(const InterfacePath& path, OpenMode mode) override;

    void SetDeviceChangeCallback(DeviceChangeCallback callback) override;
    NoticeWaitable DeviceChangeWaitable() const override;
    void ProcessDeviceChanges() override;

private:
    std::shared_ptr<WinHidCalls> calls_;
    std::unique_ptr<DeviceNoticeWindow> notices_;
    DeviceChangeCallback changeCallback_;
};

}  // namespace tiltrix::hid
