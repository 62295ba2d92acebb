#pragma once

#include "platform/test_clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/testing/manual_timer_service.h"
#include "platform/ui/testing/scripted_prompts.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::ui {

// What a tool's window gets in a test: simulated modules on the test clock, prompts that
// answer from a script and timers fired by hand. Tool fixtures derive from it.
struct SimulatedServices {
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    ScriptedPrompts prompts;
    ManualTimerService timers;
    DialogServices services{host, clock, prompts, timers};
};

}  // namespace tiltrix::ui
