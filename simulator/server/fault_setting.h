#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tiltrix::sim {

inline constexpr std::string_view kFaultNone = "none";
inline constexpr std::string_view kFaultNoAnswer = "no-answer";
inline constexpr std::string_view kFaultSlow = "slow";
inline constexpr std::string_view kFaultDrop = "drop";
inline constexpr std::string_view kFaultSelfTestFail = "selftest-fail";
inline constexpr std::string_view kFaultSelfTestPass = "selftest-pass";

inline constexpr std::chrono::milliseconds kMaxAnswerDelay{60000};
// Losing one answer in a million is already as good as losing none to a person watching;
// beyond that the count only invites typing mistakes.
inline constexpr std::uint32_t kMaxDropInterval = 1000000;

// One fault as `tiltrix-sim fault` and the FAULT request name it after the serial number:
// its name, and the delays of slow or the interval of drop.
struct FaultSetting {
    std::string_view name;  // one of the kFault... names
    // slow: each answer this late, or a delay drawn between the two when they differ
    std::chrono::milliseconds shortestDelay{0};
    std::chrono::milliseconds longestDelay{0};
    // drop: every nth answer is lost
    std::uint32_t dropEvery = 0;

    bool operator==(const FaultSetting&) const = default;
};

struct FaultParse {
    std::optional<FaultSetting> setting;
    std::string mistake;  // when the words name no fault, why, for the person who typed them
};

// The words after the serial number, as typed: "slow 200-450", "drop 5", "none".
FaultParse ParseFault(std::span<const std::string> words);
// The words that make the setting, as tiltrix-sim lists it: "slow 200-450", "slow 300".
std::string FaultWords(const FaultSetting& setting);

}  // namespace tiltrix::sim
