#include "platform/hid/system_hid_host.h"

#include <sys/epoll.h>

#include "platform/hid/hidraw_host.h"
#include "platform/hid/served/served_hid_host.h"
#include "platform/hid/served/served_paths.h"

namespace tiltrix::hid {

SystemHidHost::SystemHidHost()
    : SystemHidHost(std::make_unique<HidrawHost>(), std::make_unique<ServedHidHost>()) {}

SystemHidHost::SystemHidHost(std::unique_ptr<HidHost> hidraw, std::unique_ptr<HidHost> served)
    : hidraw_(std::move(hidraw)),
      served_(std::move(served)),
      changes_(::epoll_create1(EPOLL_CLOEXEC)) {
    for (const HidHost* backend : {hidraw_.get(), served_.get()}) {
        const int descriptor = backend->DeviceChangeDescriptor();
        if (descriptor < 0) continue;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = descriptor;
        ::epoll_ctl(changes_.Get(), EPOLL_CTL_ADD, descriptor, &event);
    }
}

SystemHidHost::~SystemHidHost() = default;

std::vector<InterfacePath> SystemHidHost::EnumerateInterfaces() {
    // Real modules first: a tool that takes the first module takes real hardware.
    auto paths = hidraw_->EnumerateInterfaces();
    auto served = served_->EnumerateInterfaces();
    paths.insert(paths.end(), served.begin(), served.end());
    return paths;
}

std::unique_ptr<HidDevice> SystemHidHost::Open(const InterfacePath& path, OpenMode mode) {
    return IsServedPath(path) ? served_->Open(path, mode) : hidraw_->Open(path, mode);
}

void SystemHidHost::SetDeviceChangeCallback(DeviceChangeCallback callback) {
    hidraw_->SetDeviceChangeCallback(callback);
    served_->SetDeviceChangeCallback(std::move(callback));
}

int SystemHidHost::DeviceChangeDescriptor() const {
    return changes_.Get();
}

void SystemHidHost::ProcessDeviceChanges() {
    hidraw_->ProcessDeviceChanges();
    served_->ProcessDeviceChanges();
}

}  // namespace tiltrix::hid
