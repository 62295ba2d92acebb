#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "regmodel/calibration_fields.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

struct AxisCalibration {
    std::uint16_t offset = 0;  // 10 bits
    std::uint8_t gain = 0;     // 6 bits
};

using Calibration = std::array<AxisCalibration, kAxisCount>;

// Runs `reads` between EEPROM writing on and off in the control register, where the sensor
// shows its calibration and its EEPROM cells. True when writing went on, every read of
// `reads` went through and writing went off again; writing is switched off even when a read
// failed, since the module may have taken the switch-on.
bool WithEepromWriting(SequenceLink& link, const std::function<bool()>& reads);

// The offset and gain of X, Y and Z, read between EEPROM writing on and off in the control
// register, as the viewer reads them: per axis the low/gain byte, the high byte, and the
// low/gain byte again for the gain. Nothing when an answer is lost; writing is switched off
// even then, since the module may have taken the switch-on.
std::optional<Calibration> ReadCalibration(SequenceLink& link);

}  // namespace tiltrix::sequences
