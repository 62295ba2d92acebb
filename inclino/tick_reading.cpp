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

std::optional<AccelSample> ReadTickSample(ModuleDevice& module) {
    const auto sample = TryReadRegisterSample(module, kInclinoExchange, AxisReadOrder::LowFirst);
    if (!sample || AnswerLeftOver(module)) return std::nullopt;
    return sample;
}

}  // namespace tiltrix::inclino
