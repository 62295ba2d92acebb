#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "modulelink/module_device.h"
#include "platform/hid/tests/forwarding_device.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix {

// When the answer to one output report comes: a delay, or never.
using AnswerFate = std::optional<std::chrono::milliseconds>;

// Hands each output report on after choosing when the module answers it.
class AnswerFates final : public hid::test_support::ForwardingDevice {
public:
    AnswerFates(std::unique_ptr<hid::HidDevice> device, sim::SimulatedModule simulated,
                std::function<AnswerFate()> nextFate)
        : ForwardingDevice(std::move(device)),
          simulated_(simulated),
          nextFate_(std::move(nextFate)) {}

    bool Write(std::span<const std::uint8_t> report) override {
        const AnswerFate fate = nextFate_();
        if (fate) {
            simulated_.SetAnswerMode(sim::AnswerMode::Delayed, *fate);
        } else {
            simulated_.SetAnswerMode(sim::AnswerMode::NoAnswer);
        }
        return ForwardingDevice::Write(report);
    }

private:
    sim::SimulatedModule simulated_;
    std::function<AnswerFate()> nextFate_;
};

// Puts the fates in front of a module's special-mode handle.
inline void AnswerAs(ModuleDevice& module, const sim::SimulatedModule& simulated,
                     std::function<AnswerFate()> nextFate) {
    auto& slot = module.m_hDevice[kSpecialModeSlot];
    slot = std::make_unique<AnswerFates>(std::move(slot), simulated, std::move(nextFate));
}

}  // namespace tiltrix
