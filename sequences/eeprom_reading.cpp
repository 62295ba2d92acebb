/*
 * Reads the configuration and calibration cells of the EEPROM, one exchange per cell, inside the
 * bracket of WithEepromWriting. The first lost answer ends the reading, and what was collected
 * until then is dropped.
 */
#include "sequences/eeprom_reading.h"

#include "modulelink/sensor_protocol.h"

namespace tiltrix::sequences {
namespace {

std::optional<AxisCalibration> ReadAxisCells(SequenceLink& link, std::size_t axis) {
    const auto cell = [&](std::uint8_t workingRegister) {
        // Works from the working register's address: configuration register 0x0B has its cell at
        // 0x2B, and 0x15 at 0x35.
        return EepromCellOf(static_cast<std::uint8_t>(workingRegister + axis));
    };
    const auto lowGain = TryReadRegister(link.module, link.form, cell(kFirstOffsetLowGainRegister));
    if (!lowGain) return std::nullopt;
    const auto high = TryReadRegister(link.module, link.form, cell(kFirstOffsetHighRegister));
    if (!high) return std::nullopt;
    // One reading of the low/gain cell serves both the offset and the gain, unlike ReadAxis for
    // the working registers.
    return AxisCalibration{AxisOffset(*lowGain, *high), AxisGain(*lowGain)};
}

bool ReadCells(SequenceLink& link, EepromContents& contents) {
    for (std::size_t k = 0; k < contents.configuration.size(); ++k) {
        const auto value = TryReadRegister(link.module, link.form, ConfigurationCell(k));
        if (!value) return false;
        contents.configuration[k] = *value;
    }
    for (std::size_t axis = 0; axis < contents.calibration.size(); ++axis) {
        const auto values = ReadAxisCells(link, axis);
        if (!values) return false;
        contents.calibration[axis] = *values;
    }
    return true;
}

}  // namespace

std::optional<EepromContents> ReadEeprom(SequenceLink& link) {
    EepromContents contents;
    const bool complete = WithEepromWriting(link, [&] { return ReadCells(link, contents); });
    if (!complete) return std::nullopt;
    return contents;
}

}  // namespace tiltrix::sequences
