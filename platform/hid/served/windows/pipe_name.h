#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tiltrix::served {

inline constexpr std::wstring_view kPipePrefix = L"\\\\.\\pipe\\tiltrix-sim-";
// Names a simulator of its own beside the user's usual one, for tests that must not meet
// it: only letters, digits, '-' and '_' count, up to kMaxInstanceLength of them.
inline constexpr const char* kInstanceVariable = "TILTRIX_SIM_INSTANCE";
inline constexpr std::size_t kMaxInstanceLength = 64;

// The pipe of the user with the SID string `userSid`, and of the instance when there is
// one. What a SID string cannot hold is left out, so a name never leaves the pipe folder.
std::wstring PipeNameFor(std::wstring_view userSid, std::string_view instance);

// The instance named by the environment; empty when none (or an unusable one) is named.
std::string InstanceFromEnvironment();

}  // namespace tiltrix::served
