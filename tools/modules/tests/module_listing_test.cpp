// tiltrix-modules prints what modules and other programs name themselves escaped, as every
// tool of the suite does.
#include "tools/modules/module_listing.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/test_clock.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix {
namespace {

TEST(ModuleListingTest, ListsTheModulesAndReadsTheFirst) {
    TestClock clock;
    sim::SimulatedHidHost host(clock);
    host.AddModule({.serial = u"TX1"});
    host.AddModule({.serial = u"TX2"});
    std::ostringstream out;
    ListModules(host, clock, out);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
              "Compatible device found: Tiltrix, serial TX1");
    EXPECT_NE(out.str().find("Register 0x14: 0x"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Tiltrix module: TX1\nTiltrix module: TX2\n"), std::string::npos)
        << out.str();
}

TEST(ModuleListingTest, WhatOthersNameThemselvesCannotReachTheTerminalRaw) {
    TestClock clock;
    sim::SimulatedHidHost host(clock);
    auto module = host.AddModule({.serial = u"TX\x1B[2J"});
    // A program's command name as the system keeps it: anything its maker chose.
    auto holder = host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite);
    ASSERT_EQ(holder->ClaimSession({"cal\x1B]0;owned\x07", 4711}).status, hid::SessionStatus::Held);
    std::ostringstream out;
    ListModules(host, clock, out);
    EXPECT_EQ(out.str().find('\x1B'), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Module TX\\x1B[2J is in use by cal\\x1B]0;owned\\x07 (process "
                             "4711)\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Tiltrix module: TX\\x1B[2J\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace tiltrix
