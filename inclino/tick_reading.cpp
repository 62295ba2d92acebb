#include "inclino/tick_reading.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "modulelink/register_access.h"

namespace tiltrix::inclino {
namespace {

bool AnswerLeftOver(ModuleDevice& module) {
    hid::HidDevice* special = module.SpecialMode();
    const std::size_t length = module.m_Caps.inputReportLength;
    if (special == nullptr || length == 0) return false;
    std::vector<std::uint8_t> answer(length);
    return special->Read(answer, std::chrono::milliseconds(0)).status == hid::ReadStatus::Ok;
}

}  // namespace

TickReading ReadTickSample(ModuleDevice& module) {
    const auto sample = TryReadRegisterSample(module, kInclinoExchange, AxisReadOrder::LowFirst);
    if (!sample) return {TickOutcome::Unanswered, {}};
    if (AnswerLeftOver(module)) return {TickOutcome::OutOfStep, {}};
    return {TickOutcome::Reading, *sample};
}

}  // namespace tiltrix::inclino
