#pragma once

#include <cstddef>
#include <cstdint>

// Where the sensor keeps each axis's offset and gain, and range and bandwidth, and how they
// are taken apart.
namespace tiltrix {

inline constexpr std::size_t kAxisCount = 3;
inline constexpr char16_t kAxisLetters[kAxisCount] = {u'X', u'Y', u'Z'};

// Per axis, from X on: the byte with the offset's two low bits (7..6) and the gain (5..0),
// and the byte with the offset's eight high bits.
inline constexpr std::uint8_t kFirstOffsetLowGainRegister = 0x16;
inline constexpr std::uint8_t kFirstOffsetHighRegister = 0x1A;

constexpr unsigned RangeCode(std::uint8_t rangeBandwidth) {
    return (rangeBandwidth >> 3) & 0x03u;
}

constexpr unsigned BandwidthCode(std::uint8_t rangeBandwidth) {
    return rangeBandwidth & 0x07u;
}

// A 10-bit number, 0x000 to 0x3FF.
constexpr std::uint16_t AxisOffset(std::uint8_t lowGain, std::uint8_t high) {
    return static_cast<std::uint16_t>((high << 2) | (lowGain >> 6));
}

// A 6-bit number, 0x00 to 0x3F.
constexpr std::uint8_t AxisGain(std::uint8_t lowGain) {
    return static_cast<std::uint8_t>(lowGain & 0x3Fu);
}

}  // namespace tiltrix
