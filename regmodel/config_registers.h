#pragma once

#include <cstdint>

namespace tiltrix {

// Addresses of the configuration registers, as the settings map onto them.
inline constexpr std::uint8_t kInterruptConfigRegister = 0x0B;  // enables, counters, mode
inline constexpr std::uint8_t kLgThresRegister = 0x0C;
inline constexpr std::uint8_t kLgDurRegister = 0x0D;
inline constexpr std::uint8_t kHgThresRegister = 0x0E;
inline constexpr std::uint8_t kHgDurRegister = 0x0F;
inline constexpr std::uint8_t kAnyMotionThresRegister = 0x10;
inline constexpr std::uint8_t kHysteresisRegister = 0x11;  // hystereses, any-motion duration
inline constexpr std::uint8_t kCustomByte12Register = 0x12;
inline constexpr std::uint8_t kCustomByte13Register = 0x13;
inline constexpr std::uint8_t kRangeBandwidthRegister = 0x14;  // bits 7..5 belong to the sensor
inline constexpr std::uint8_t kAdvancedInterruptRegister = 0x15;

// The interrupt mode is bits 7..6 of register 0x0B; code 3 has no setting of its own.
inline constexpr unsigned kInterruptModeShift = 6;
constexpr unsigned InterruptModeCode(std::uint8_t interruptConfig) {
    return (static_cast<unsigned>(interruptConfig) >> kInterruptModeShift) & 0x03u;
}

}  // namespace tiltrix
