#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the harnesses share.
namespace tiltrix::fuzz {

// Prints `what` and aborts, so libFuzzer keeps the input, unless `holds`.
void Check(bool holds, const char* what);

// Cuts `bytes` into pieces of 1 to 16 bytes, their lengths following `pattern`, the way a
// stream may arrive from read() or a socket.
std::vector<std::span<const std::uint8_t>> Pieces(std::span<const std::uint8_t> bytes,
                                                  std::uint8_t pattern);

// The words of a command line, separated by zero bytes as in an argument vector.
std::vector<std::string> ArgumentWords(std::string_view text);

}  // namespace tiltrix::fuzz
