#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "modulelink/module_device.h"
#include "regmodel/calibration_fields.h"

namespace tiltrix::probeview {

struct AxisCalibration {
    std::uint16_t offset = 0;
    std::uint8_t gain = 0;
};

// What the viewer shows of a module.
struct ModuleData {
    std::uint8_t rangeBandwidth = 0;  // register 0x14
    std::array<AxisCalibration, kAxisCount> axes{};
};

// Register 0x14, then the calibration registers of X, Y and Z between 0x10 and 0x00
// written to the control register, on slot 1. Nothing when slot 1 is empty or the module
// left a request unanswered; the reading stops there, yet a control register set to 0x10
// is still set back.
std::optional<ModuleData> ReadModuleData(ModuleDevice& module);

}  // namespace tiltrix::probeview
