#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "regmodel/register_image.h"

// Register 0x09: the self test's result and the interrupt states, a bit each.
namespace tiltrix {

inline constexpr std::uint8_t kStatusRegister = 0x09;
// Its place in the register image, after 0x08.
inline constexpr std::size_t kStatusImageIndex = 1;
static_assert(kImageRegisters[kStatusImageIndex] == kStatusRegister);

// Self test, high g, low g, high g latched, low g latched, alert phase.
inline constexpr std::size_t kStatusBitCount = 6;
inline constexpr std::array<std::uint8_t, kStatusBitCount> kStatusBitMasks{0x80, 0x10, 0x08,
                                                                           0x04, 0x02, 0x01};
inline constexpr std::uint8_t kSelfTestPassedBit = kStatusBitMasks[0];

}  // namespace tiltrix
