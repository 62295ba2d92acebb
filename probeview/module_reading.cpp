#include "probeview/module_reading.h"

#include "modulelink/register_access.h"
#include "regmodel/config_registers.h"

namespace tiltrix::probeview {

std::optional<ModuleData> ReadModuleData(ModuleDevice& module, Clock& clock) {
    // Without an answer the module is gone or hung: each further request would wait out its
    // time limit, and with no flushing a late answer would pass for the next request's.
    const auto rangeBandwidth =
        TryReadRegister(module, kProbeviewExchange, kRangeBandwidthRegister);
    if (!rangeBandwidth) return std::nullopt;
    sequences::SequenceLink link{module, kProbeviewExchange, clock, sequences::SilentObserver()};
    const auto axes = sequences::ReadCalibration(link);
    if (!axes) return std::nullopt;
    return ModuleData{*rangeBandwidth, *axes};
}

}  // namespace tiltrix::probeview
