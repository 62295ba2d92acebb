#pragma once

#include <optional>

#include "modulelink/accel_sample.h"
#include "modulelink/module_device.h"

namespace tiltrix::inclino {

// One tick's reading: the six data registers in this tool's exchange form, low register
// first, or nothing when a read is not answered in time (the rest of the tick is skipped)
// or when answers came that were not asked for in this tick.
//
// Answers carry no mark of the request they answer. An answer that comes after its time
// limit arrives while a later request waits and is taken for that one's; from then on every
// read would take the answer to the read before it, since this form never discards queued
// answers. A tick that ends with an answer left over has read such shifted answers: it is
// not shown, and the answer it takes off the queue brings the next tick back in step.
std::optional<AccelSample> ReadTickSample(ModuleDevice& module);

}  // namespace tiltrix::inclino
