#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace tiltrix::sim {

// When the answers of a module's special-mode interface go out: at once, after a fixed or
// a random delay, and with every nth one lost on demand. A module answers in order, so an
// answer never leaves before the one ahead of it; a random delay that would let it overtake
// sends it right behind instead. A delay is drawn from the module's seed and the answer's
// number, so a run with the same seed repeats exactly.
class AnswerSchedule {
public:
    // Each answer after a delay from `shortest` to `longest`, both included; a `longest`
    // below `shortest` counts as `shortest`. The draws start afresh.
    void SetDelayRange(Clock::Duration shortest, Clock::Duration longest);
    // Every nth answer is lost; 0 loses none. The count starts afresh.
    void SetDropEvery(std::uint32_t n);

    // When the answer to an output report carried out at `now` is sent; nothing when it is
    // one of those lost.
    std::optional<Clock::Duration> Next(Clock::Duration now, std::uint64_t seed);

private:
    Clock::Duration shortest_{0};
    Clock::Duration longest_{0};
    std::uint64_t delaysDrawn_ = 0;
    std::uint32_t dropEvery_ = 0;
    std::uint64_t answersMade_ = 0;
    Clock::Duration lastSent_{0};
};

}  // namespace tiltrix::sim
