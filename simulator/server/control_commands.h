#pragma once

#include <string_view>

#include "platform/hid/served/served_protocol.h"
#include "simulator/server/module_roster.h"
#include "simulator/server/stop_signal.h"

namespace tiltrix::sim {

// The requests of tiltrix-sim's commands: adding, listing, plugging and shaping modules,
// and stopping the server.
class ControlCommands {
public:
    ControlCommands(ModuleRoster& roster, StopSignal& stop) : roster_(roster), stop_(stop) {}

    static bool Handles(std::string_view verb);
    served::Line Handle(const served::Line& request);

private:
    served::Line Add(const served::Line& request);
    served::Line Modules(const served::Line& request);
    served::Line Plugging(const served::Line& request);
    served::Line Vector(const served::Line& request);
    served::Line Fault(const served::Line& request);
    served::Line Stop(const served::Line& request);

    ModuleRoster& roster_;
    StopSignal& stop_;
};

}  // namespace tiltrix::sim
