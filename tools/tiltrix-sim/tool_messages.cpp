/*
 * Writes a message to standard error, after the program's name.
 */
#include "tools/tiltrix-sim/tool_messages.h"

#include <iostream>

namespace tiltrix::simtool {

void Complain(std::string_view message) {
    std::cerr << kProgramName << ": " << message << '\n';
}

}  // namespace tiltrix::simtool
