#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "modulelink/sensor_protocol.h"

namespace tiltrix {

// The thirteen sensor registers the register tool reads, one byte each, in the order of
// kImageRegisters. Register 0x0A (control) is left out on purpose: it is a command port.
inline constexpr std::size_t kImageRegisterCount = 13;
using RegisterImage = std::array<std::uint8_t, kImageRegisterCount>;

inline constexpr std::array<std::uint8_t, kImageRegisterCount> kImageRegisters{
    0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

// Registers 0x0B to 0x15 hold the configuration: what is written, checked and saved.
inline constexpr std::size_t kFirstConfigIndex = 2;
inline constexpr std::size_t kConfigRegisterCount = 11;
inline constexpr std::uint8_t kFirstConfigRegister = 0x0B;

inline constexpr std::uint8_t EepromCellOf(std::uint8_t reg) {
    return static_cast<std::uint8_t>(reg + kEepromCellOffset);
}

inline constexpr std::size_t ImageIndexOfConfigRegister(std::uint8_t reg) {
    return kFirstConfigIndex + (reg - kFirstConfigRegister);
}

static_assert(kFirstConfigIndex + kConfigRegisterCount == kImageRegisterCount);
static_assert(kImageRegisters[kFirstConfigIndex] == kFirstConfigRegister);
static_assert(ImageIndexOfConfigRegister(0x15) == kImageRegisterCount - 1);

}  // namespace tiltrix
