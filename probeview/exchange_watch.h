#pragma once

#include <memory>

#include "platform/hid/hid_host.h"

namespace tiltrix::probeview {

// Passes everything on to the handle it holds and notes any transfer that did not go
// through: a report that could not be sent, or an answer that never came. The register
// exchange reads a lost answer as 0, which must not be shown as the module's value.
class ExchangeWatch final : public hid::HidDevice {
public:
    explicit ExchangeWatch(std::unique_ptr<hid::HidDevice> device) : device_(std::move(device)) {}

    bool AllWentThrough() const { return allWentThrough_; }
    std::unique_ptr<hid::HidDevice> Release() { return std::move(device_); }

    bool IsValid() const override { return device_->IsValid(); }
    std::optional<hid::HidAttributes> Attributes() override { return device_->Attributes(); }
    std::optional<hid::HidCaps> Capabilities() override { return device_->Capabilities(); }
    std::optional<std::u16string> SerialNumber() override { return device_->SerialNumber(); }
    bool Write(std::span<const std::uint8_t> report) override;
    hid::ReadResult Read(std::span<std::uint8_t> buffer,
                         std::chrono::milliseconds timeout) override;
    bool Flush() override { return device_->Flush(); }
    void CancelPendingRead() override { device_->CancelPendingRead(); }

private:
    std::unique_ptr<hid::HidDevice> device_;
    bool allWentThrough_ = true;
};

}  // namespace tiltrix::probeview
