#pragma once

#include <memory>

#include "platform/hid/hid_host.h"

namespace tiltrix::served {
class ServedChangeWatch;
}

namespace tiltrix::hid {

// The virtual modules of a running tiltrix-sim of this user, reached over its socket.
// Without a server there are simply no interfaces. Every exchange with the server has a
// time limit, so a server that hangs or vanishes never holds up a tool for longer than
// the call's own limit and a small margin; a vanished server's handles fail, as those of
// an unplugged device do.
class ServedHidHost final : public HidHost {
public:
    ServedHidHost();
    ~ServedHidHost() override;

    std::vector<InterfacePath> EnumerateInterfaces() override;
    std::unique_ptr<HidDevice> Open(const InterfacePath& path, OpenMode mode) override;

    void SetDeviceChangeCallback(DeviceChangeCallback callback) override;
    NoticeWaitable DeviceChangeWaitable() const override;
    void ProcessDeviceChanges() override;

private:
    std::unique_ptr<served::ServedChangeWatch> watch_;
    DeviceChangeCallback callback_;
};

}  // namespace tiltrix::hid
