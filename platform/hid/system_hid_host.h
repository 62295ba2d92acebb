#pragma once

#include <memory>

#include "platform/hid/hid_host.h"
#include "platform/hid/notice_combiner.h"

namespace tiltrix::hid {

// The HID host the tools run on: the operating system's HID interfaces, then the virtual modules
// of a running tiltrix-sim of the same user. Neither the tools nor their users choose
// between them; a running simulator is a module source like the kernel.
class SystemHidHost final : public HidHost {
public:
    SystemHidHost();
    // The backends a test puts in place of the real ones.
    SystemHidHost(std::unique_ptr<HidHost> system, std::unique_ptr<HidHost> served);
    ~SystemHidHost() override;

    std::vector<InterfacePath> EnumerateInterfaces() override;
    std::unique_ptr<HidDevice> Open(const InterfacePath& path, OpenMode mode) override;

    void SetDeviceChangeCallback(DeviceChangeCallback callback) override;
    // One waitable for both backends. notices.
    NoticeWaitable DeviceChangeWaitable() const override;
    void ProcessDeviceChanges() override;

private:
    std::unique_ptr<HidHost> system_;
    std::unique_ptr<HidHost> served_;
    NoticeCombiner changes_;
};

}  // namespace tiltrix::hid
