#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "regmodel/register_image.h"
#include "sequences/calibration_reading.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

// What the EEPROM holds for the working registers that a soft reset reloads: the
// configuration (cells 0x2B to 0x35, in register order) and each axis's offset and gain.
struct EepromContents {
    std::array<std::uint8_t, kConfigRegisterCount> configuration{};
    Calibration calibration{};
};

// The cell behind configuration register 0x0B + k.
inline constexpr std::uint8_t ConfigurationCell(std::size_t k) {
    return EepromCellOf(static_cast<std::uint8_t>(kFirstConfigRegister + k));
}

// The cells read between EEPROM writing on and off in the control register, as the
// calibration is read, each cell once. Nothing when an answer is lost; writing is switched
// off even then.
std::optional<EepromContents> ReadEeprom(SequenceLink& link);

}  // namespace tiltrix::sequences
