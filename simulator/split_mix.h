#pragma once

#include <cstdint>

namespace tiltrix::sim {

// The simulator's randomness: a number that depends only on what it is mixed from, so that
// a run with the same seed repeats exactly, in whatever order its draws are asked for.
inline std::uint64_t SplitMix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

}  // namespace tiltrix::sim
