#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What the harnesses share.
namespace tiltrix::fuzz {

// Prints `what` and aborts, so libFuzzer keeps the input, unless `holds`.
void Check(bool holds, const char* what);

// Cuts `bytes` into pieces of 1 to 16 bytes, their lengths following `pattern`, the way a
// stream may arrive from read() or a socket.
std::vector<std::span<const std::uint8_t>> Pieces(std::span<const std::uint8_t> bytes,
                                                  std::uint8_t pattern);

}  // namespace tiltrix::fuzz
