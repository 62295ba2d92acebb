#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "modulelink/accel_sample.h"
#include "modulelink/module_device.h"
#include "platform/clock.h"

namespace tiltrix::cli {

// The sampling period of the data logger.
inline constexpr std::chrono::milliseconds kSamplingPeriod{8};

struct SamplingResult {
    std::size_t taken = 0;
    // Deadlines that passed while an earlier reading was still being taken.
    std::size_t lost = 0;
    Clock::Duration elapsed{0};
    // The module stopped giving readings: pulled, or silent for a report's time limit.
    bool moduleFailed = false;
};

// One joystick reading at every 8 ms deadline, counted from the start on absolute times so
// that a late reading does not push the later ones, for `duration` or until `keepRunning`
// says no. Each reading goes to `sink` with its time since the start. Stops at the first
// reading the module does not give.
//
// Kept on its own so that the data logger's sampling core can take its place.
SamplingResult RunSamplingLoop(ModuleDevice& module, Clock& clock, Clock::Duration duration,
                               const std::function<void(Clock::Duration, const AccelSample&)>& sink,
                               const std::function<bool()>& keepRunning);

}  // namespace tiltrix::cli
