/*
 * Decides when each simulated answer is sent, or that it is dropped. Each setter restarts its own
 * count, so the same seed and delay range give the same draws again.
 */
#include "simulator/answer_schedule.h"

#include <algorithm>

#include "simulator/split_mix.h"

namespace tiltrix::sim {
namespace {

// Keeps the delays' draws apart from the noise drawn from the same seed.
constexpr std::uint64_t kDelayDraws = 0xD1A7'0000'0000'0001ull;

}  // namespace

void AnswerSchedule::SetDelayRange(Clock::Duration shortest, Clock::Duration longest) {
    shortest_ = shortest;
    longest_ = std::max(shortest, longest);
    delaysDrawn_ = 0;
}

void AnswerSchedule::SetDropEvery(std::uint32_t n) {
    dropEvery_ = n;
    answersMade_ = 0;
}

std::optional<Clock::Duration> AnswerSchedule::Next(Clock::Duration now, std::uint64_t seed) {
    ++answersMade_;
    if (dropEvery_ != 0 && answersMade_ % dropEvery_ == 0) return std::nullopt;
    Clock::Duration delay = shortest_;
    if (longest_ > shortest_) {
        // Both ends count: 10 to 14 ticks are five choices, added as 0 to 4.
        const auto choices = static_cast<std::uint64_t>((longest_ - shortest_).count()) + 1;
        const auto draw = SplitMix(SplitMix(seed ^ kDelayDraws) ^ delaysDrawn_++);
        delay += Clock::Duration(static_cast<Clock::Duration::rep>(draw % choices));
    }
    // Answers keep their order: one due at 30 after one sent at 50 also leaves at 50.
    lastSent_ = std::max(now + delay, lastSent_);
    return lastSent_;
}

}  // namespace tiltrix::sim
