// Lists the modules attached to this machine, as the tools will find them.
#include <iostream>

#include "platform/clock.h"
#include "platform/hid/system_hid_host.h"
#include "tools/modules/module_listing.h"

int main() {
    tiltrix::hid::SystemHidHost host;
    tiltrix::SystemClock clock;
    tiltrix::ListModules(host, clock, std::cout);
    std::cout.flush();
    return std::cout ? 0 : 74;
}
