/*
 * Reads samples on a fixed grid of deadlines counted from the start, so a late reading does not
 * shift the later ones. It ends when the duration is used up, keepRunning says no or a read brings
 * nothing.
 */
#include "tools/tiltrix/sampling_loop.h"

namespace tiltrix::cli {

SamplingResult RunSamplingLoop(ModuleDevice& module, Clock& clock, Clock::Duration duration,
                               const std::function<void(Clock::Duration, const AccelSample&)>& sink,
                               const std::function<bool()>& keepRunning) {
    const Clock::Duration period = kSamplingPeriod;
    SamplingResult result;
    const Clock::Duration start = clock.Now();
    Clock::Duration deadline = start;
    while (deadline - start < duration && keepRunning()) {
        const Clock::Duration now = clock.Now();
        if (now < deadline) clock.Sleep(deadline - now);
        const auto sample = TryReadJoystickSample(module);
        if (!sample) {
            result.moduleFailed = true;
            break;
        }
        ++result.taken;
        sink(deadline - start, *sample);
        deadline += period;
        // Deadlines already gone by are readings that cannot be had any more.
        const Clock::Duration after = clock.Now();
        // If 2.5 periods have passed after the first reading, deadline 1 counts as lost and
        // deadline 2 is still read, late, without a sleep.
        while (deadline + period <= after && deadline - start < duration) {
            ++result.lost;
            deadline += period;
        }
    }
    result.elapsed = clock.Now() - start;
    return result;
}

}  // namespace tiltrix::cli
