#pragma once

#include <memory>

#include "platform/hid/hid_host.h"
#include "platform/test_clock.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::ui {

// Another program on a simulated module's special-mode interface, with a handle of its own:
// it takes the module's session, and tells whether it could while a tool runs.
class OtherProgram {
public:
    static inline const hid::SessionHolder kHolder{"calibration", 4711};

    OtherProgram(sim::SimulatedHidHost& host, const sim::SimulatedModule& module)
        : handle_(host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite)) {}

    hid::SessionClaim Claim() { return handle_->ClaimSession(kHolder); }
    void Release() { handle_->ReleaseSession(); }

private:
    std::unique_ptr<hid::HidDevice> handle_;
};

// How long the program under test paused in all.
inline Clock::Duration TotalWait(const TestClock& clock) {
    Clock::Duration total{0};
    for (const auto& wait : clock.Waits()) total += wait.length;
    return total;
}

}  // namespace tiltrix::ui
