#pragma once

#include <memory>
#include <utility>

#include "modulelink/sensor_protocol.h"
#include "platform/hid/hid_host.h"
#include "platform/test_clock.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::ui {

// Another program on a simulated module's special-mode interface, with a handle of its own:
// it takes the module's session, and tells whether it could while a tool runs.
class OtherProgram {
public:
    OtherProgram(sim::SimulatedHidHost& host, const sim::SimulatedModule& module,
                 hid::SessionHolder holder = {"calibration", 4711})
        : handle_(host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite)),
          holder_(std::move(holder)) {}

    hid::SessionClaim Claim() { return handle_->ClaimSession(holder_); }
    void Release() { handle_->ReleaseSession(hid::AnswersDue::None); }
    // Asks for a register as that program does; every handle on the interface receives the
    // answer.
    bool AskForRegister(std::uint8_t address) {
        const std::uint8_t request[] = {kReportId, kCmdRegisterAccess,
                                        static_cast<std::uint8_t>(address | kRegisterReadFlag), 0};
        return handle_->Write(request);
    }

private:
    std::unique_ptr<hid::HidDevice> handle_;
    hid::SessionHolder holder_;
};

// How long the program under test paused in all.
inline Clock::Duration TotalWait(const TestClock& clock) {
    Clock::Duration total{0};
    for (const auto& wait : clock.Waits()) total += wait.length;
    return total;
}

}  // namespace tiltrix::ui
