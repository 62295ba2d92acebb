#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "calibration/calibration_registers.h"
#include "modulelink/module_device.h"

namespace tiltrix::calibration {

using AxisGains = std::array<std::uint8_t, kAxisCount>;

enum class GainTarget { WorkingRegisters, EepromCells };

// A gain field's text as a byte, by the suite's two-character hexadecimal rule, except that
// each character counts as a whole: one that merely ends in the bits of a digit is no digit.
// An empty text throws std::system_error carrying std::errc::invalid_argument.
std::uint8_t ParseGainText(std::u16string_view text);

// The register byte that carries `gain` and keeps the offset's low bits of `current`.
constexpr std::uint8_t ComposeGainRegister(std::uint8_t current, std::uint8_t gain) {
    return static_cast<std::uint8_t>((current & kOffsetLowBitsMask) | gain);
}

// The three gains, X first; nothing when an exchange fails (the reading stops there).
std::optional<AxisGains> ReadGains(ModuleDevice& module);

// Writes each gain that differs from the old one, into its working register or its EEPROM
// cell; the offset bits always come from the working register. Stops at the first exchange
// that fails and returns false.
bool WriteChangedGains(ModuleDevice& module, const AxisGains& oldGains, const AxisGains& newGains,
                       GainTarget target);

}  // namespace tiltrix::calibration
