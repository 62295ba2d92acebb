/*
 * Measures an axis, turns the deviation into an offset change and writes it, round after round,
 * until the reading is on target, a large positive deviation has been corrected once, or the
 * measurements run out. The first two endings lead to the EEPROM copy, the last puts the starting
 * offset back. Helpers report a failed exchange as an empty optional or false, which AdjustAxis
 * returns at once as ModuleSilent.
 */
#include "calibration/offset_adjustment.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "modulelink/accel_sample.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"

namespace tiltrix::calibration {
namespace {

using std::chrono::milliseconds;

// The window spans 9 counts and a step moves 8, so one step from 5 to 7 away lands 3 to 1 beyond
// the target, inside it.
constexpr int kTargetWindow = 4;
constexpr int kUnitStepLimit = 7;
constexpr double kStepsPerCount = 0.125;
constexpr milliseconds kAfterOffsetWrite{50};
constexpr milliseconds kAfterGainRestore{50};
constexpr milliseconds kBeforeEepromCopy{50};
constexpr milliseconds kBetweenEepromCells{50};
constexpr milliseconds kAfterEepromCopy{200};

// The exchanges of one adjustment: each either goes through or ends it.
class AxisExchange {
public:
    AxisExchange(ModuleDevice& module, Clock& clock) : module_(module), clock_(clock) {}

    std::optional<std::uint8_t> Read(std::uint8_t address) {
        return TryReadRegister(module_, kCalibrationExchange, address);
    }
    bool Write(std::uint8_t address, std::uint8_t value) {
        return WriteRegister(module_, kCalibrationExchange, address, value);
    }
    void Wait(milliseconds duration) { clock_.Sleep(duration); }
    void Flush() { FlushAnswers(module_); }

private:
    ModuleDevice& module_;
    Clock& clock_;
};

struct Measurement {
    int reading;
    int offset;  // two's complement, -512..511
};

// The offset is read anew with each reading, so a correction builds on what the registers hold,
// not on a remembered value.
std::optional<Measurement> Measure(AxisExchange& exchange, const AxisRow& axis) {
    const auto dataLow = exchange.Read(axis.lowDataRegister);
    if (!dataLow) return std::nullopt;
    const auto dataHigh = exchange.Read(axis.highDataRegister);
    if (!dataHigh) return std::nullopt;
    const auto offsetLow = exchange.Read(axis.gainOffsetRegister);
    if (!offsetLow) return std::nullopt;
    const auto offsetHigh = exchange.Read(axis.offsetHighRegister);
    if (!offsetHigh) return std::nullopt;
    return Measurement{ComposeAxisCounts(*dataLow, *dataHigh),
                       ComposeAxisCounts(*offsetLow, *offsetHigh)};
}

// The gain bits are written as 0 with the offset's low bits, then put back from `gain`.
bool WriteOffset(AxisExchange& exchange, const AxisRow& axis, int offset, std::uint8_t gain) {
    // Ten bits, the lowest two in the top of the gain register: -3 becomes 0x3FD, written as 0x40
    // and 0xFF.
    const auto bits = static_cast<unsigned>(offset) & 0x3FFu;
    if (!exchange.Write(axis.gainOffsetRegister, static_cast<std::uint8_t>((bits & 0x03u) << 6))) {
        return false;
    }
    if (!exchange.Write(axis.offsetHighRegister, static_cast<std::uint8_t>(bits >> 2))) {
        return false;
    }
    exchange.Wait(kAfterOffsetWrite);
    const auto written = exchange.Read(axis.gainOffsetRegister);
    if (!written) return false;
    // OR can only set bits, so this restores the exact gain only because the first write cleared
    // the gain bits.
    if (!exchange.Write(axis.gainOffsetRegister, static_cast<std::uint8_t>(*written | gain))) {
        return false;
    }
    exchange.Wait(kAfterGainRestore);
    return true;
}

// Both cells get what was just read back from the registers, never a value assumed.
bool CopyToEeprom(AxisExchange& exchange, const AxisRow& axis) {
    // Both registers are read before the first cell is written, so a failed read leaves both cells
    // as they were.
    const auto low = exchange.Read(axis.gainOffsetRegister);
    if (!low) return false;
    const auto high = exchange.Read(axis.offsetHighRegister);
    if (!high) return false;
    exchange.Wait(kBeforeEepromCopy);
    if (!exchange.Write(static_cast<std::uint8_t>(axis.gainOffsetRegister + kEepromCellOffset),
                        *low)) {
        return false;
    }
    exchange.Wait(kBetweenEepromCells);
    if (!exchange.Write(static_cast<std::uint8_t>(axis.offsetHighRegister + kEepromCellOffset),
                        *high)) {
        return false;
    }
    exchange.Wait(kAfterEepromCopy);
    return true;
}

}  // namespace

OffsetCorrection CorrectionFor(int deviation) {
    const int step = static_cast<int>(std::floor(deviation * kStepsPerCount));
    // The floor is 0 for 1 to 7, so without this case a reading 5 above would never move.
    if (deviation >= 1 && deviation <= kUnitStepLimit) return {step, -1};
    if (deviation <= -1 && deviation >= -kUnitStepLimit) return {step, +1};
    return {step, -step};
}

bool OnTarget(int reading, int target) {
    return reading >= target - kTargetWindow && reading <= target + kTargetWindow;
}

AxisOutcome AdjustAxis(ModuleDevice& module, Clock& clock, const AxisRow& axis) {
    AxisExchange exchange(module, clock);
    exchange.Flush();
    // No path below writes the disable value: closing the EEPROM again stays with the caller.
    if (!exchange.Write(kControlRegister, kControlEepromWriteEnable)) {
        return AxisOutcome::ModuleSilent;
    }
    // Taken once, before any offset write clears the gain bits; every later write puts this value
    // back.
    const auto gainRegister = exchange.Read(axis.gainOffsetRegister);
    if (!gainRegister) return AxisOutcome::ModuleSilent;
    const auto gain = AxisGain(*gainRegister);
    exchange.Flush();

    bool finished = false;
    std::optional<int> offsetBefore;
    for (int measurement = 0; measurement < kMaxMeasurements && !finished; ++measurement) {
        const auto measured = Measure(exchange, axis);
        if (!measured) return AxisOutcome::ModuleSilent;
        if (!offsetBefore) offsetBefore = measured->offset;
        if (OnTarget(measured->reading, axis.target)) break;
        // At 23 above, the step is 2 and the loop ends after the write with about 7 left,
        // unmeasured; at 12 below, it is -2 and the axis is measured again.
        const OffsetCorrection correction = CorrectionFor(measured->reading - axis.target);
        if (!WriteOffset(exchange, axis, measured->offset + correction.offsetDelta, gain)) {
            return AxisOutcome::ModuleSilent;
        }
        // From far above the target one correction suffices: a step is worth 8 counts.
        finished = correction.step >= 1;
        // The last correction would go unmeasured, so the offset from the first measurement
        // replaces it and the EEPROM copy is skipped.
        if (!finished && measurement + 1 == kMaxMeasurements) {
            return WriteOffset(exchange, axis, *offsetBefore, gain) ? AxisOutcome::NotSettled
                                                                    : AxisOutcome::ModuleSilent;
        }
    }
    return CopyToEeprom(exchange, axis) ? AxisOutcome::Finished : AxisOutcome::ModuleSilent;
}

}  // namespace tiltrix::calibration
