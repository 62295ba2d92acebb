#pragma once

#include "modulelink/accel_sample.h"
#include "modulelink/module_device.h"

namespace tiltrix::inclino {

enum class TickOutcome {
    Reading,     // six answers, one to each request
    Unanswered,  // a read got no answer of its own in time; the rest of the tick was skipped
};

struct TickReading {
    TickOutcome outcome = TickOutcome::Unanswered;
    AccelSample sample;  // meaningful for a Reading only
};

// One tick's reading: the six data registers in this tool's exchange form, low register
// first. This form never discards queued answers; each read still takes only the answer
// that repeats its own request, so an answer that came late is never shown as a reading.
TickReading ReadTickSample(ModuleDevice& module);

}  // namespace tiltrix::inclino
