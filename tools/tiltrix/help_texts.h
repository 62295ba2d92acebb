#pragma once

#include <string>
#include <string_view>

namespace tiltrix::cli {

// The help of the whole command, and of each subcommand; empty for an unknown name.
std::string GeneralHelp();
std::string CommandHelp(std::string_view command);
// "usage: tiltrix show SERIAL [--json]", for error messages.
std::string CommandSynopsis(std::string_view command);

}  // namespace tiltrix::cli
