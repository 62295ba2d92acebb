#pragma once

#include <string>
#include <vector>

#include "tools/tiltrix/cli_context.h"

namespace tiltrix::cli {

// Runs one call of tiltrix with its arguments (the program name left out); the result is
// the exit status.
int RunTiltrix(const std::vector<std::string>& arguments, CliContext& context);

}  // namespace tiltrix::cli
