#pragma once

#include "tools/tiltrix-sim/command_line.h"

namespace tiltrix::simtool {

// Sends the command to the running server and prints what it asks for. The exit code:
// 0 when the server carried it out, 1 otherwise, with the reason on stderr.
int RunControlCommand(const ControlCommand& command);

}  // namespace tiltrix::simtool
