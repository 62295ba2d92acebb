#include "tools/tiltrix-sim/tool_messages.h"

#include <iostream>

namespace tiltrix::simtool {

void Complain(std::string_view message) {
    std::cerr << "tiltrix-sim: " << message << '\n';
}

}  // namespace tiltrix::simtool
