/*
 * Reads offset and gain of each axis while the control register has EEPROM writing switched on.
 * ReadCalibration passes its loop over the axes as a callback to WithEepromWriting, which puts the
 * switch-on before it and the switch-off after it.
 */
#include "sequences/calibration_reading.h"

#include "modulelink/sensor_protocol.h"

namespace tiltrix::sequences {
namespace {

// The registers of one kind lie side by side in axis order, so the axis number is the distance
// from the first.
std::uint8_t AxisRegister(std::uint8_t first, std::size_t axis) {
    return static_cast<std::uint8_t>(first + axis);
}

std::optional<AxisCalibration> ReadAxis(SequenceLink& link, std::size_t axis) {
    const std::uint8_t lowGainRegister = AxisRegister(kFirstOffsetLowGainRegister, axis);
    const auto low = TryReadRegister(link.module, link.form, lowGainRegister);
    if (!low) return std::nullopt;
    const auto high =
        TryReadRegister(link.module, link.form, AxisRegister(kFirstOffsetHighRegister, axis));
    if (!high) return std::nullopt;
    // The same register a second time: the first value goes into the offset, this one into the
    // gain.
    const auto gain = TryReadRegister(link.module, link.form, lowGainRegister);
    if (!gain) return std::nullopt;
    return AxisCalibration{AxisOffset(*low, *high), AxisGain(*gain)};
}

}  // namespace

bool WithEepromWriting(SequenceLink& link, const std::function<bool()>& reads) {
    // A switch-on whose answer was lost may have been taken all the same.
    bool complete =
        WriteRegister(link.module, link.form, kControlRegister, kControlEepromWriteEnable);
    // The reads are skipped when the switch-on failed, but the switch-off below is sent in either
    // case.
    complete = complete && reads();
    const bool closed =
        WriteRegister(link.module, link.form, kControlRegister, kControlEepromWriteDisable);
    return complete && closed;
}

std::optional<Calibration> ReadCalibration(SequenceLink& link) {
    Calibration calibration{};
    const bool complete = WithEepromWriting(link, [&] {
        for (std::size_t axis = 0; axis < calibration.size(); ++axis) {
            const auto read = ReadAxis(link, axis);
            if (!read) return false;
            calibration[axis] = *read;
        }
        return true;
    });
    if (!complete) return std::nullopt;
    return calibration;
}

}  // namespace tiltrix::sequences
