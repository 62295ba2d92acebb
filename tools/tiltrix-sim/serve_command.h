#pragma once

#include "tools/tiltrix-sim/command_line.h"

namespace tiltrix::simtool {

// Serves until stopped: `serve` in this process, `start` in a background process, in
// which case it returns once the server answers. The exit code: 0 when the server ran or
// runs, 1 with the reason on stderr when it could not start (another one runs already,
// a serial number is taken, the socket's directory is not fit).
int RunServeCommand(const ServeCommand& command);

}  // namespace tiltrix::simtool
