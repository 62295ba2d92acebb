#pragma once

#include <cstdint>
#include <optional>

#include "modulelink/module_device.h"
#include "platform/clock.h"
#include "sequences/calibration_reading.h"

namespace tiltrix::probeview {

// What the viewer shows of a module.
struct ModuleData {
    std::uint8_t rangeBandwidth = 0;  // register 0x14
    sequences::Calibration axes{};
};

// Register 0x14, then the calibration registers of X, Y and Z between 0x10 and 0x00
// written to the control register, on slot 1. Nothing when slot 1 is empty or the module
// left a request unanswered; the reading stops there, yet a control register set to 0x10
// is still set back.
std::optional<ModuleData> ReadModuleData(ModuleDevice& module, Clock& clock);

}  // namespace tiltrix::probeview
