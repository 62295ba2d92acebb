#pragma once

#include <string_view>

namespace tiltrix::simtool {

inline constexpr char kProgramName[] = "tiltrix-sim";

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// Standard output could not take what was printed (a full disk).
inline constexpr int kExitOutputFailed = 74;

// One line on stderr, after the program's name.
void Complain(std::string_view message);

}  // namespace tiltrix::simtool
