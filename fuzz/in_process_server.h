#pragma once

#include <vector>

#include "platform/hid/served/served_protocol.h"
#include "platform/test_clock.h"
#include "simulator/server/control_commands.h"
#include "simulator/server/hid_session.h"
#include "simulator/server/module_roster.h"
#include "simulator/server/stop_signal.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::fuzz {

// tiltrix-sim's request handling without its socket: a Tiltrix and a Pointrix module, and
// one connection's HID session and control commands. Time stands still, so no request
// ever waits.
class InProcessServer {
public:
    InProcessServer();

    // The answers the request brings, those of reads it lets finish included. STOP is not
    // taken: it waits for a socket this server does not have.
    std::vector<served::Line> Answer(const served::Line& request);

private:
    TestClock clock_;
    sim::SimulatedHidHost host_{clock_};
    sim::ModuleRoster roster_{host_};
    sim::StopSignal stop_;
    sim::HidSession session_{host_};
    sim::ControlCommands control_{roster_, stop_};
};

}  // namespace tiltrix::fuzz
