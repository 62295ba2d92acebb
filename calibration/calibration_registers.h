#pragma once

#include <array>
#include <cstdint>

#include "regmodel/calibration_fields.h"

// Where the sensor keeps each axis's offset and gain, and what the adjustment aims at.
namespace tiltrix::calibration {

struct AxisRow {
    char16_t letter;
    // Bits 7..6 the offset's two low bits, bits 5..0 the gain.
    std::uint8_t gainOffsetRegister;
    // The offset's bits 9..2.
    std::uint8_t offsetHighRegister;
    std::uint8_t lowDataRegister;
    std::uint8_t highDataRegister;
    // The count the axis reads when the module lies flat, Z axis up: 0 g or +1 g at +/-2 g.
    int target;
};

inline constexpr std::array<AxisRow, kAxisCount> kAxisTable{{
    {u'X', 0x16, 0x1A, 0x02, 0x03, 0},
    {u'Y', 0x17, 0x1B, 0x04, 0x05, 0},
    {u'Z', 0x18, 0x1C, 0x06, 0x07, 256},
}};

// Range +/-2 g and bandwidth 50 Hz with the sensor's own bits 110, held while the tool has
// a module, so that one offset step moves a reading by a known amount.
inline constexpr std::uint8_t kCalibrationRangeBandwidth = 0xC1;

inline constexpr std::uint8_t kOffsetLowBitsMask = 0xC0;
inline constexpr std::uint8_t kMaxGain = AxisGain(0xFF);

}  // namespace tiltrix::calibration
