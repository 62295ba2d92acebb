/*
 * Stands between the code under test and a real or fake HidDevice, passing arguments and results
 * through unchanged. A test derives from it and overrides single calls, and reaches the wrapped
 * device through the base version, such as ForwardingDevice::Read, since the pointer is private.
 */
#pragma once

#include <memory>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid::test_support {

// Hands every call on to the handle it wraps; a test overrides the calls it wants to
// watch or to disturb.
class ForwardingDevice : public HidDevice {
public:
    // Takes ownership of `device`, which must not be null: the calls below use it without a check.
    explicit ForwardingDevice(std::unique_ptr<HidDevice> device) : device_(std::move(device)) {}

    bool IsValid() const override { return device_->IsValid(); }
    std::optional<HidAttributes> Attributes() override { return device_->Attributes(); }
    std::optional<HidCaps> Capabilities() override { return device_->Capabilities(); }
    std::optional<std::u16string> SerialNumber() override { return device_->SerialNumber(); }
    bool Write(std::span<const std::uint8_t> report) override { return device_->Write(report); }
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
        return device_->Read(buffer, timeout);
    }
    std::optional<std::size_t> Flush() override { return device_->Flush(); }
    // No lock is taken here or in Read, so a cancel can reach the device while another thread is
    // still waiting in Read.
    void CancelPendingRead() override { device_->CancelPendingRead(); }
    SessionClaim ClaimSession(const SessionHolder& claimant) override {
        return device_->ClaimSession(claimant);
    }
    void ReleaseSession(AnswersDue due) override { device_->ReleaseSession(due); }

private:
    std::unique_ptr<HidDevice> device_;
};

}  // namespace tiltrix::hid::test_support
