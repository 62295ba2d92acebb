#pragma once

#include "modulelink/accel_sample.h"
#include "modulelink/module_device.h"

namespace tiltrix::inclino {

enum class TickOutcome {
    Reading,     // six answers, one to each request
    Unanswered,  // a read got no answer in time; the rest of the tick was skipped
    OutOfStep,   // an answer was left over: some read took an answer meant for another
};

struct TickReading {
    TickOutcome outcome = TickOutcome::Unanswered;
    AccelSample sample;  // meaningful for a Reading only
};

// One tick's reading: the six data registers in this tool's exchange form, low register
// first.
//
// Answers carry no mark of the request they answer; the handle counts the answers it is
// owed, so a late one is dropped, but an answer later than twice the time limit has been
// counted lost and would pass for a later request's; from then on every read would take
// the answer to the read before it, since this form never discards queued answers. A
// tick that ends with an answer left over, when none is owed, has read such shifted
// answers: it is out of step, and the answer it takes off the queue brings the next tick
// back in step.
TickReading ReadTickSample(ModuleDevice& module);

}  // namespace tiltrix::inclino
