#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "regmodel/calibration_fields.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

struct AxisCalibration {
    std::uint16_t offset = 0;  // 10 bits
    std::uint8_t gain = 0;     // 6 bits
};

using Calibration = std::array<AxisCalibration, kAxisCount>;

// The offset and gain of X, Y and Z, read between EEPROM writing on and off in the control
// register, as the viewer reads them: per axis the low/gain byte, the high byte, and the
// low/gain byte again for the gain. Nothing when an answer is lost; writing is switched off
// even then, since the module may have taken the switch-on.
std::optional<Calibration> ReadCalibration(SequenceLink& link);

}  // namespace tiltrix::sequences
