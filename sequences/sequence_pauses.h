#pragma once

#include <chrono>

// The fixed waits of the register sequences. A module needs them (an EEPROM cell takes its
// time to program, a reset or a self test its time to settle), and the people at the
// windows are used to the rhythm they give.
namespace tiltrix::sequences {

using std::chrono::milliseconds;

inline constexpr milliseconds kAfterImageRead{100};
inline constexpr milliseconds kBetweenEepromCells{50};
inline constexpr milliseconds kAfterEepromReset{100};
inline constexpr milliseconds kBeforeWriteCheck{1000};  // twice: before and after "complete"
inline constexpr milliseconds kAfterWriteCheck{500};    // twice: before and after "finished"
inline constexpr milliseconds kBeforeProjectCheck{1000};
inline constexpr milliseconds kSelfTestDuration{50};
inline constexpr milliseconds kSoftResetDuration{250};

}  // namespace tiltrix::sequences
