// PLACEHOLDER until the SetupAPI host lands: lists no interfaces.
#include "platform/hid/os_hid_host.h"

namespace tiltrix::hid {
namespace {
class NoHidHost final : public HidHost {
public:
    std::vector<InterfacePath> EnumerateInterfaces() override { return {}; }
    std::unique_ptr<HidDevice> Open(const InterfacePath&, OpenMode) override { return nullptr; }
    void SetDeviceChangeCallback(DeviceChangeCallback) override {}
};
}  // namespace

std::unique_ptr<HidHost> MakeOperatingSystemHidHost() {
    return std::make_unique<NoHidHost>();
}

}  // namespace tiltrix::hid
