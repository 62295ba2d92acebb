#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "modulelink/module_device.h"
#include "platform/test_clock.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix {

// A simulated bus on the test clock, and the module a tool would hold.
class SimulatedModuleTest : public ::testing::Test {
protected:
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    ModuleDevice module;
};

}  // namespace tiltrix
