#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/hid_host.h"

// The words of SESSION and its answer (see served_protocol.h).
namespace tiltrix::served {

inline constexpr std::string_view kSessionHeldToken = "held";
inline constexpr std::string_view kSessionBusyToken = "busy";
// After "held", and as RELEASE's argument: answers to the last holder may still come.
inline constexpr std::string_view kAnswersDueToken = "due";
// Longer than any command name the system keeps for a process.
inline constexpr std::size_t kMaxProgramNameLength = 32;

// A program name as one token of the protocol: letters, digits and "._+-" kept, anything
// else made "_", cut to kMaxProgramNameLength; "-" for none. The name is only ever shown,
// but a peer's words must not become another peer's lines.
std::string ProgramToken(std::string_view program);

std::vector<std::string> EncodeSessionClaim(const hid::SessionClaim& claim);
// Held or Busy, with the holder when the answer names one; nothing for anything else.
std::optional<hid::SessionClaim> DecodeSessionClaim(std::span<const std::string> tokens);

// RELEASE's arguments: none, or kAnswersDueToken.
std::vector<std::string> EncodeAnswersDue(hid::AnswersDue due);
std::optional<hid::AnswersDue> DecodeAnswersDue(std::span<const std::string> tokens);

}  // namespace tiltrix::served
