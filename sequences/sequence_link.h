#pragma once

#include "modulelink/module_device.h"
#include "modulelink/register_access.h"
#include "platform/clock.h"
#include "sequences/sequence_observer.h"

namespace tiltrix::sequences {

// What every sequence runs on: the module with its handles, the way its tool pairs
// requests and answers, the clock for the fixed waits, and who hears the progress.
struct SequenceLink {
    ModuleDevice& module;
    ExchangeForm form;
    Clock& clock;
    SequenceObserver& observer;
};

}  // namespace tiltrix::sequences
