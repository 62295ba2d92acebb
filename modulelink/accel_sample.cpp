/*
 * Turns what a module sends into signed axis counts, by two routes. A joystick report carries all
 * three axes as values shifted by a fixed offset, which is subtracted here. The registers hold
 * each axis as a signed number split over two bytes, fetched one exchange at a time. Each route
 * has a form that gives numbers even when a read fails and a Try form that gives nothing; the two
 * register forms share ReadAxes and differ only in the reader they pass to it.
 */
#include "modulelink/accel_sample.h"

#include <algorithm>
#include <vector>

namespace tiltrix {
namespace {

constexpr std::size_t kJoystickAxisBytesEnd = 7;  // bytes 1 to 6 carry the three axes

// Bytes beyond the report's end count as 0. Two bits of the high byte belong to the value, which
// so runs from 0 to 1023: low 0x80 with high 0x02 gives 640, and less the X offset of 512 that is
// 128 counts, or 0.5 g.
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
    return TryReadJoystickSample(module).value_or(DecodeJoystickReport({}));
}

std::optional<AccelSample> TryReadJoystickSample(ModuleDevice& module,
                                                 std::chrono::milliseconds timeout) {
    const std::size_t length = module.m_Caps.inputReportLength;
    hid::HidDevice* joystick = module.Joystick();
    // Without a joystick handle or a report length there is nothing to wait for, so this returns
    // at once.
    if (!joystick || length == 0) return std::nullopt;
    // The read may fill only the first `length` bytes, but decoding sees the whole buffer, so axis
    // bytes that a short report lacks are 0.
    std::vector<std::uint8_t> buffer(std::max(length + 1, kJoystickAxisBytesEnd), 0);
    const auto result = joystick->Read(std::span(buffer).first(length), timeout);
    if (result.status != hid::ReadStatus::Ok) return std::nullopt;
    return DecodeJoystickReport(buffer);
}

// Bit 9 of the joined value is the sign: high 0x40 with low 0x00 gives 256, which is 1 g, while
// high 0xFF with low 0xC0 gives 0x3FF and so -1.
std::int32_t ComposeAxisCounts(std::uint8_t low, std::uint8_t high) {
    const int bits = (high << 2) | (low >> 6);
    return (bits & 0x200) != 0 ? bits - 0x400 : bits;
}

namespace {

using RegisterReader = std::optional<std::uint8_t> (*)(ModuleDevice&, const ExchangeForm&,
                                                       std::uint8_t);

// Counts of one axis, X = 0; nothing when a read stops short.
std::optional<std::int32_t> ReadAxisCounts(ModuleDevice& module, const ExchangeForm& form,
                                           AxisReadOrder order, int index, RegisterReader read) {
    const auto lowRegister = static_cast<std::uint8_t>(kFirstDataRegister + 2 * index);
    const auto highRegister = static_cast<std::uint8_t>(lowRegister + 1);
    const bool highFirst = order == AxisReadOrder::HighFirst;
    const auto first = read(module, form, highFirst ? highRegister : lowRegister);
    if (!first) return std::nullopt;
    const auto second = read(module, form, highFirst ? lowRegister : highRegister);
    if (!second) return std::nullopt;
    // Puts the two answers back into low, high order, whichever was read first.
    return highFirst ? ComposeAxisCounts(*second, *first) : ComposeAxisCounts(*first, *second);
}

std::optional<AccelSample> ReadAxes(ModuleDevice& module, const ExchangeForm& form,
                                    AxisReadOrder order, RegisterReader read) {
    AccelSample sample;
    for (auto [index, counts] : {std::pair{0, &sample.x}, {1, &sample.y}, {2, &sample.z}}) {
        const auto axis = ReadAxisCounts(module, form, order, index, read);
        if (!axis) return std::nullopt;
        *counts = *axis;
    }
    return sample;
}

// The tools' original reading: a failed read counts as 0 and the others still go out.
std::optional<std::uint8_t> ReadOrZero(ModuleDevice& module, const ExchangeForm& form,
                                       std::uint8_t address) {
    return ReadRegister(module, form, address);
}

}  // namespace

AccelSample ReadRegisterSample(ModuleDevice& module, const ExchangeForm& form,
                               AxisReadOrder order) {
    // The dereference needs a reader that gives a value even on failure; TryReadRegister must not
    // be passed here.
    return *ReadAxes(module, form, order, &ReadOrZero);
}

std::optional<AccelSample> TryReadRegisterSample(ModuleDevice& module, const ExchangeForm& form,
                                                 AxisReadOrder order) {
    return ReadAxes(module, form, order, &TryReadRegister);
}

double CountsToG(std::int32_t counts) {
    return static_cast<double>(counts) / kCountsPerG;
}

double RadiansToDegrees(double radians) {
    return radians * 180.0 / kPi;
}

}  // namespace tiltrix
