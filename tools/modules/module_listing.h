#pragma once

#include <ostream>

#include "platform/clock.h"
#include "platform/hid/hid_host.h"

namespace tiltrix {

// What tiltrix-modules prints: the first module the tools would take, its report lengths
// and one register (or who uses it), then the serial of every module attached. What a
// module or another program names itself is printed escaped.
void ListModules(hid::HidHost& host, Clock& clock, std::ostream& out);

}  // namespace tiltrix
