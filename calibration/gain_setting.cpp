/*
 * Converts typed gains to bytes and carries the three axis gains from and to the module. A gain
 * shares its register with the low bits of the axis's offset, so ReadGains keeps the gain part
 * alone and WriteChangedGains reads the working register again before each write to merge those
 * bits back in. A failure part way leaves the axes already written with their new gains.
 */
#include "calibration/gain_setting.h"

#include <string>

#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "regmodel/hex_byte.h"

namespace tiltrix::calibration {
namespace {

// Counts as no digit under the suite's rule, as any character outside 0-9 and A-F does.
constexpr char16_t kNoDigit = u'?';
constexpr char16_t kLastByteCharacter = 0xFF;

}  // namespace

std::uint8_t ParseGainText(std::u16string_view text) {
    std::u16string whole(text);
    for (char16_t& c : whole) {
        // U+0141 ends in 0x41, the code of 'A'; replaced here, it cannot pass for that digit.
        if (c > kLastByteCharacter) c = kNoDigit;
    }
    return ParseHexByte(whole);
}

std::optional<AxisGains> ReadGains(ModuleDevice& module) {
    AxisGains gains{};
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        const auto value =
            TryReadRegister(module, kCalibrationExchange, kAxisTable[axis].gainOffsetRegister);
        if (!value) return std::nullopt;
        gains[axis] = AxisGain(*value);
    }
    return gains;
}

bool WriteChangedGains(ModuleDevice& module, const AxisGains& oldGains, const AxisGains& newGains,
                       GainTarget target) {
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        // Equal gains cost no exchange, so two equal arrays return true without asking the module.
        if (newGains[axis] == oldGains[axis]) continue;
        const std::uint8_t working = kAxisTable[axis].gainOffsetRegister;
        const auto current = TryReadRegister(module, kCalibrationExchange, working);
        if (!current) return false;
        const auto destination = target == GainTarget::EepromCells
                                     ? static_cast<std::uint8_t>(working + kEepromCellOffset)
                                     : working;
        if (!WriteRegister(module, kCalibrationExchange, destination,
                           ComposeGainRegister(*current, newGains[axis]))) {
            return false;
        }
    }
    return true;
}

}  // namespace tiltrix::calibration
