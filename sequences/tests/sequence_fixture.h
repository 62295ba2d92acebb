#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modulelink/discovery.h"
#include "platform/test_clock.h"
#include "sequences/sequence_link.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::sequences {

// Hands every transfer on to the special-mode handle it wraps, and runs a test's action
// just before the output report with the given number goes out: the place to make a
// module fail at any step of a sequence.
class FaultBeforeReport final : public hid::HidDevice {
public:
    FaultBeforeReport(std::unique_ptr<hid::HidDevice> device, int reportNumber,
                      std::function<void()> fault)
        : device_(std::move(device)), reportNumber_(reportNumber), fault_(std::move(fault)) {}

    bool IsValid() const override { return device_->IsValid(); }
    std::optional<hid::HidAttributes> Attributes() override { return device_->Attributes(); }
    std::optional<hid::HidCaps> Capabilities() override { return device_->Capabilities(); }
    std::optional<std::u16string> SerialNumber() override { return device_->SerialNumber(); }
    bool Write(std::span<const std::uint8_t> report) override {
        if (reports_++ == reportNumber_) fault_();
        return device_->Write(report);
    }
    hid::ReadResult Read(std::span<std::uint8_t> buffer,
                         std::chrono::milliseconds timeout) override {
        return device_->Read(buffer, timeout);
    }
    bool Flush() override { return device_->Flush(); }
    void CancelPendingRead() override { device_->CancelPendingRead(); }
    hid::SessionClaim ClaimSession(const hid::SessionHolder& claimant) override {
        return device_->ClaimSession(claimant);
    }
    void ReleaseSession() override { device_->ReleaseSession(); }

private:
    std::unique_ptr<hid::HidDevice> device_;
    int reportNumber_;
    int reports_ = 0;
    std::function<void()> fault_;
};

inline std::string StepEvent(SequenceStep step) {
    return "step " + std::to_string(static_cast<int>(step));
}

// Everything a sequence heard, in order, as text.
class RecordingObserver final : public SequenceObserver {
public:
    void OnStep(SequenceStep step) override { events.push_back(StepEvent(step)); }
    void OnProgress(std::size_t position) override {
        events.push_back("progress " + std::to_string(position));
    }
    void OnRegisterChecked(std::size_t imageIndex, std::uint8_t value, bool matches) override {
        checked.push_back({imageIndex, value, matches});
    }

    struct Checked {
        std::size_t imageIndex;
        std::uint8_t value;
        bool matches;
    };
    std::vector<std::string> events;
    std::vector<Checked> checked;
};

// One simulated module held as a first-module tool holds it, on the test clock.
class SequenceTest : public ::testing::Test {
protected:
    void Hold() {
        ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
        host.ClearWire();
        clock.ClearWaits();
    }
    SequenceLink Link(const ExchangeForm& form) { return {module, form, clock, observer}; }
    std::vector<sim::WireRecord> Out() const { return host.Wire(sim::WireDirection::Out); }

    TestClock clock;
    sim::SimulatedHidHost host{clock};
    sim::SimulatedModule simulated = host.AddModule();
    ModuleDevice module;
    RecordingObserver observer;
};

}  // namespace tiltrix::sequences
