#pragma once

#include <functional>
#include <memory>

#include "platform/hid/tests/forwarding_device.h"

namespace tiltrix::calibration {

// The HID host a window under test gets when a module is to fail at one output report:
// it hands everything on to the simulated host, and counts the output reports sent
// through any handle it opened, running `beforeReport` with each report's number (from 0,
// from the last Arm) just before that report goes out.
class FaultBeforeReportHost final : public hid::HidHost {
public:
    explicit FaultBeforeReportHost(hid::HidHost& host) : host_(host) {}

    void Arm(std::function<void(int)> beforeReport) {
        beforeReport_ = std::move(beforeReport);
        reports_ = 0;
    }
    int ReportsSinceArm() const { return reports_; }

    std::vector<hid::InterfacePath> EnumerateInterfaces() override {
        return host_.EnumerateInterfaces();
    }
    std::unique_ptr<hid::HidDevice> Open(const hid::InterfacePath& path,
                                         hid::OpenMode mode) override {
        auto device = host_.Open(path, mode);
        if (!device) return device;
        return std::make_unique<CountingDevice>(std::move(device), *this);
    }
    void SetDeviceChangeCallback(DeviceChangeCallback callback) override {
        host_.SetDeviceChangeCallback(std::move(callback));
    }
    hid::NoticeWaitable DeviceChangeWaitable() const override { return host_.DeviceChangeWaitable(); }
    void ProcessDeviceChanges() override { host_.ProcessDeviceChanges(); }

private:
    class CountingDevice final : public hid::test_support::ForwardingDevice {
    public:
        CountingDevice(std::unique_ptr<hid::HidDevice> device, FaultBeforeReportHost& owner)
            : ForwardingDevice(std::move(device)), owner_(owner) {}
        bool Write(std::span<const std::uint8_t> report) override {
            if (owner_.beforeReport_) owner_.beforeReport_(owner_.reports_);
            ++owner_.reports_;
            return ForwardingDevice::Write(report);
        }

    private:
        FaultBeforeReportHost& owner_;
    };

    hid::HidHost& host_;
    std::function<void(int)> beforeReport_;
    int reports_ = 0;
};

}  // namespace tiltrix::calibration
