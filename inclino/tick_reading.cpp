/*
 * Turns the optional register sample into a TickReading, so a failed read reaches the caller as
 * Unanswered.
 */
#include "inclino/tick_reading.h"

#include "modulelink/register_access.h"

namespace tiltrix::inclino {

TickReading ReadTickSample(ModuleDevice& module) {
    const auto sample = TryReadRegisterSample(module, kInclinoExchange, AxisReadOrder::LowFirst);
    if (!sample) return {TickOutcome::Unanswered, {}};
    return {TickOutcome::Reading, *sample};
}

}  // namespace tiltrix::inclino
