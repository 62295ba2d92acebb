#include "modulelink/accel_sample.h"

#include <algorithm>
#include <vector>

namespace tiltrix {
namespace {

constexpr std::size_t kJoystickAxisBytesEnd = 7;  // bytes 1 to 6 carry the three axes

int RawJoystickValue(std::span<const std::uint8_t> report, std::size_t lowByte) {
    const int low = lowByte < report.size() ? report[lowByte] : 0;
    const int high = lowByte + 1 < report.size() ? report[lowByte + 1] : 0;
    return low | ((high & 0x03) << 8);
}

}  // namespace

AccelSample DecodeJoystickReport(std::span<const std::uint8_t> report) {
    return {RawJoystickValue(report, 1) - kJoystickOffsetXY,
            RawJoystickValue(report, 3) - kJoystickOffsetXY,
            RawJoystickValue(report, 5) - kJoystickOffsetZ};
}

AccelSample ReadJoystickSample(ModuleDevice& module) {
    const std::size_t length = module.m_Caps.inputReportLength;
    std::vector<std::uint8_t> buffer(std::max(length + 1, kJoystickAxisBytesEnd), 0);
    if (hid::HidDevice* joystick = module.Joystick(); joystick && length > 0) {
        const auto result = joystick->Read(std::span(buffer).first(length), kJoystickReportTimeout);
        // Whatever a failed read left behind must not pass for a reading.
        if (result.status != hid::ReadStatus::Ok) std::fill(buffer.begin(), buffer.end(), 0);
    }
    return DecodeJoystickReport(buffer);
}

std::int32_t ComposeAxisCounts(std::uint8_t low, std::uint8_t high) {
    const int bits = (high << 2) | (low >> 6);
    return (bits & 0x200) != 0 ? bits - 0x400 : bits;
}

AccelSample ReadRegisterSample(ModuleDevice& module, const ExchangeForm& form,
                               AxisReadOrder order) {
    auto axis = [&](int index) {
        const auto lowRegister = static_cast<std::uint8_t>(kFirstDataRegister + 2 * index);
        const auto highRegister = static_cast<std::uint8_t>(lowRegister + 1);
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (order == AxisReadOrder::HighFirst) {
            high = ReadRegister(module, form, highRegister);
            low = ReadRegister(module, form, lowRegister);
        } else {
            low = ReadRegister(module, form, lowRegister);
            high = ReadRegister(module, form, highRegister);
        }
        return ComposeAxisCounts(low, high);
    };
    const std::int32_t x = axis(0);
    const std::int32_t y = axis(1);
    const std::int32_t z = axis(2);
    return {x, y, z};
}

double CountsToG(std::int32_t counts) {
    return static_cast<double>(counts) / kCountsPerG;
}

double RadiansToDegrees(double radians) {
    return radians * 180.0 / kPi;
}

}  // namespace tiltrix
