/*
 * Models the sensor's registers and turns gravity into axis counts. Working registers are loaded
 * from the EEPROM cells at construction and at each reset, and writes pass through rules that
 * depend on the address and on the write-enable bit in the control register. Data registers are
 * not stored: they are computed from the counts the caller passes in, apart from a high byte held
 * since the read of its low one. Measure uses the working registers, so a changed EEPROM cell
 * affects readings only after a reset.
 */
#include "simulator/simulated_sensor.h"

#include <algorithm>
#include <cmath>

#include "regmodel/config_registers.h"

namespace tiltrix::sim {
namespace {

constexpr std::uint8_t kChipIdRegister = 0x00;
constexpr std::uint8_t kVersionRegister = 0x01;
constexpr std::uint8_t kLastDataRegister = 0x07;
constexpr std::uint8_t kFirstGainRegister = 0x16;
constexpr std::uint8_t kFirstOffsetHighRegister = 0x1A;
constexpr std::uint8_t kLastEepromCell = 0x3F;
// Bit 0 of each low data register flags new data; readers must ignore bits 5..0.
constexpr std::uint8_t kNewDataFlag = 0x01;

constexpr int kCountsPerGAtTwoG = 256;
// One offset step moves a reading by 1/32 g.
constexpr int kOffsetStepsPerG = 32;
// Gains count around this nominal value, each step a change of 1/256 in sensitivity.
constexpr int kNominalGain = 0x20;
// The limits of a signed ten-bit number, which is what a pair of data registers can carry.
constexpr int kAxisMin = -512;
constexpr int kAxisMax = 511;

// Factory contents of the EEPROM cells behind registers 0x0B to 0x1C.
constexpr std::array<std::uint8_t, 18> kFactoryConfiguration = {
    0x03, 0x14, 0x96, 0xA0, 0x96, 0x14, 0x00, 0x00, 0x00,  // 0x0B..0x13
    0xA6, 0x80,                                            // 0x14: sensor bits 101, 2 g, 1500 Hz
    0x20, 0x20, 0x20, 0x00,                                // gains X, Y, Z; 0x19
    0x00, 0x00, 0x00,                                      // offsets X, Y, Z (high bits)
};

bool IsDataRegister(std::uint8_t address) {
    return address >= kFirstDataRegister && address <= kLastDataRegister;
}

// Meaningful only for data registers, where low and high alternate from the first one; callers
// check the range beforehand.
bool IsLowDataRegister(std::uint8_t address) {
    return (address - kFirstDataRegister) % 2 == 0;
}

std::size_t AxisOf(std::uint8_t address) {
    return static_cast<std::size_t>((address - kFirstDataRegister) / 2);
}

// Splits a ten-bit two's complement value: -3 becomes 0x3FD, so the low register is 0x41 (bits 01
// on top, flag below) and the high one 0xFF.
std::uint8_t DataRegister(std::uint8_t address, AxisCounts counts) {
    const std::size_t axis = AxisOf(address);
    const int bits = (axis == 0 ? counts.x : axis == 1 ? counts.y : counts.z) & 0x3FF;
    return IsLowDataRegister(address)
               ? static_cast<std::uint8_t>(((bits & 0x03) << 6) | kNewDataFlag)
               : static_cast<std::uint8_t>(bits >> 2);
}

// Bit 9 is the sign: 0x1FF gives 511, 0x200 gives -512 and 0x3FF gives -1.
int SignedTenBits(int value) {
    return (value & 0x200) != 0 ? (value & 0x3FF) - 0x400 : value & 0x3FF;
}

}  // namespace

SimulatedSensor::SimulatedSensor() {
    for (std::size_t i = 0; i < kFactoryConfiguration.size(); ++i) {
        eeprom_[kFirstReloadedRegister + kEepromCellOffset + i] = kFactoryConfiguration[i];
    }
    // Must follow the loop, since it copies the cells just filled into the working registers.
    Reset();
}

void SimulatedSensor::Reset() {
    registers_[kChipIdRegister] = 0x02;
    registers_[kVersionRegister] = 0x12;
    registers_[kStatusRegister] = 0x00;
    // Also clears the EEPROM write enable, so calibration writes after a reset are ignored until
    // it is set again.
    registers_[kControlRegister] = 0x00;
    // Stuck registers, the self-test setting and the EEPROM itself are left alone by a reset.
    heldHigh_ = {};
    for (int r = kFirstReloadedRegister; r <= kLastReloadedRegister; ++r) {
        registers_[static_cast<std::size_t>(r)] =
            eeprom_[static_cast<std::size_t>(r + kEepromCellOffset)];
    }
}

void SimulatedSensor::SetWorkingRegister(std::uint8_t address, std::uint8_t value) {
    registers_[address & 0x7F] = value;
}

std::uint8_t SimulatedSensor::Read(std::uint8_t address, AxisCounts current) {
    address &= 0x7F;
    // Fetched before the hold changes; released first, a held high byte would be lost before it
    // could be returned.
    const std::uint8_t value = Peek(address, current);
    if (IsDataRegister(address)) {
        auto& held = heldHigh_[AxisOf(address)];
        if (IsLowDataRegister(address)) {
            // With X at 5 the low read gives bits 01 and holds 1. If X then moves to 8, the high
            // read still gives 1, which makes 5; without the hold it would give 2, and the pair
            // would read 9.
            held = DataRegister(static_cast<std::uint8_t>(address + 1), current);
        } else {
            held.reset();
        }
    }
    return value;
}

std::uint8_t SimulatedSensor::Peek(std::uint8_t address, AxisCounts current) const {
    address &= 0x7F;
    if (IsDataRegister(address)) {
        const auto& held = heldHigh_[AxisOf(address)];
        // A held byte wins over the current counts; low registers are computed afresh each time.
        if (!IsLowDataRegister(address) && held) return *held;
        return DataRegister(address, current);
    }
    if (address >= kEepromCellOffset + kChipIdRegister && address <= kLastEepromCell) {
        return eeprom_[address];
    }
    if (address > kLastEepromCell) return 0x00;
    return registers_[address];
}

void SimulatedSensor::Write(std::uint8_t address, std::uint8_t value) {
    address &= 0x7F;
    // Comes before all other rules, so a stuck control register ignores even a soft reset. An
    // EEPROM cell has its own address and is not covered by its working register's flag.
    if (stuck_[address]) return;
    if (address == kControlRegister) {
        WriteControl(value);
    } else if (address > kControlRegister && address < kFirstCalibrationRegister) {
        registers_[address] = value;
    } else if (address >= kFirstCalibrationRegister && address <= kLastReloadedRegister) {
        // Without the write enable the value is dropped silently, and only reading the register
        // back shows it.
        if (EepromWritable()) registers_[address] = value;
    } else if (address >= kEepromCellOffset && address <= kLastEepromCell) {
        // Only the EEPROM cell changes; the working register follows at the next reset.
        if (EepromWritable()) eeprom_[address] = value;
    }
    // Identification, data and status registers are read-only; higher addresses are void.
}

void SimulatedSensor::WriteControl(std::uint8_t value) {
    if ((value & kControlSoftReset) != 0) {
        // A reset wins over everything else in the same write: the other bits are discarded and
        // the control register stays zero.
        Reset();
        return;
    }
    if ((value & (kControlSelfTest0 | kSelfTest1)) != 0) {
        // The self test finishes within the write. A pass sets the result bit, a failure clears
        // it, and the other status bits are kept.
        auto& status = registers_[kStatusRegister];
        status = static_cast<std::uint8_t>(selfTestPasses_ ? (status | kSelfTestResult)
                                                           : (status & ~kSelfTestResult));
    }
    // Reset and self-test bits clear themselves once their action has run.
    registers_[kControlRegister] =
        static_cast<std::uint8_t>(value & ~(kControlSoftReset | kControlSelfTest0 | kSelfTest1));
}

AxisCounts SimulatedSensor::Measure(Gravity gravity, Gravity bias, AxisCounts noise) const {
    const int rangeCode = (registers_[kRangeBandwidthRegister] >> 3) & 0x03;
    // Each range code halves the sensitivity: 0 gives 256 counts per g, 1 gives 128 and 2 gives
    // 64. Code 3 is treated as 2.
    const double countsPerG = kCountsPerGAtTwoG >> std::min(rangeCode, 2);
    auto axis = [&](int index, double g, double axisBias, int axisNoise) {
        const int gainRegister = registers_[static_cast<std::size_t>(kFirstGainRegister + index)];
        // The ten-bit offset is split: its upper eight bits are in the offset register and its
        // lowest two are the top bits of the gain register.
        const int offsetBits =
            (registers_[static_cast<std::size_t>(kFirstOffsetHighRegister + index)] << 2) |
            (gainRegister >> 6);
        // Only the low six bits are gain: 0x20 gives 1.0 and 0x30 gives 1 + 16/256 = 1.0625.
        const double sensitivity = 1.0 + ((gainRegister & 0x3F) - kNominalGain) / 256.0;
        // The gain scales gravity and bias but not the offset or noise. At 256 counts per g with
        // nominal gain, 1 g and an offset of 4 give 256 + 4 * 256 / 32 = 288.
        const double counts = (g + axisBias) * sensitivity * countsPerG +
                              SignedTenBits(offsetBits) * countsPerG / kOffsetStepsPerG + axisNoise;
        // Readings beyond the range saturate instead of wrapping: 2.5 g at 256 counts per g would
        // be 640 and comes out as 511.
        return std::clamp(static_cast<int>(std::lround(counts)), kAxisMin, kAxisMax);
    };
    return {axis(0, gravity.x, bias.x, noise.x), axis(1, gravity.y, bias.y, noise.y),
            axis(2, gravity.z, bias.z, noise.z)};
}

}  // namespace tiltrix::sim
