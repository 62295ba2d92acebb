#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "modulelink/sensor_protocol.h"

namespace tiltrix::sim {

// Where the module lies: the share of gravity along each sensor axis, in g.
struct Gravity {
    double x = 0.0;
    double y = 0.0;
    double z = 1.0;
};

// The sensor's three axes in counts, before they are put into registers or reports.
struct AxisCounts {
    int x = 0;
    int y = 0;
    int z = 0;
};

// The SMB380 as far as the suite relies on it: working registers, the EEPROM behind them,
// the control register's EEPROM write enable, soft reset and self test, and acceleration
// shaped by range, gain and offset registers. Plain logic: time and locking are the
// caller's.
class SimulatedSensor {
public:
    static constexpr std::uint8_t kStatusRegister = 0x09;
    static constexpr std::uint8_t kSelfTest1 = 0x08;
    static constexpr std::uint8_t kSelfTestResult = 0x80;
    // Working registers that a soft reset reloads from their EEPROM cells.
    static constexpr std::uint8_t kFirstReloadedRegister = 0x0B;
    static constexpr std::uint8_t kLastReloadedRegister = 0x1F;
    // Calibration registers (gains and offsets) take writes only while the EEPROM is
    // write-enabled, as the EEPROM cells themselves do.
    static constexpr std::uint8_t kFirstCalibrationRegister = 0x16;
    static constexpr std::uint8_t kRegisterCount = 0x80;

    SimulatedSensor();

    // What the register interface sees. Reading an axis's low data register holds that
    // axis's high register at the same sample until the high register is read, so that a
    // reader who reads low first gets one sample's pair however late the high read comes.
    std::uint8_t Read(std::uint8_t address, AxisCounts current);
    // What Read would give, without taking or releasing a hold: a look from outside.
    std::uint8_t Peek(std::uint8_t address, AxisCounts current) const;
    void Write(std::uint8_t address, std::uint8_t value);

    // Counts for a gravity vector and a noise term, after range, gain and offset.
    AxisCounts Measure(Gravity gravity, Gravity bias, AxisCounts noise) const;

    // Direct access for setting up a module, bypassing the write rules.
    std::uint8_t WorkingRegister(std::uint8_t address) const { return registers_[address & 0x7F]; }
    void SetWorkingRegister(std::uint8_t address, std::uint8_t value);
    std::uint8_t EepromCell(std::uint8_t cell) const { return eeprom_[cell & 0x7F]; }
    void SetEepromCell(std::uint8_t cell, std::uint8_t value) { eeprom_[cell & 0x7F] = value; }

    void SetSelfTestPasses(bool passes) { selfTestPasses_ = passes; }
    // A register whose writes are lost, to show a failed verification.
    void SetRegisterStuck(std::uint8_t address, bool stuck) { stuck_[address & 0x7F] = stuck; }

    // Loads the working registers from the EEPROM and releases the held high registers, as
    // at power-up and soft reset.
    void Reset();

private:
    bool EepromWritable() const {
        return (registers_[kControlRegister] & kControlEepromWriteEnable) != 0;
    }
    void WriteControl(std::uint8_t value);

    std::array<std::uint8_t, kRegisterCount> registers_{};
    std::array<std::uint8_t, kRegisterCount> eeprom_{};
    std::array<bool, kRegisterCount> stuck_{};
    // Per axis, X first: the high data register held by a read of the low one.
    std::array<std::optional<std::uint8_t>, 3> heldHigh_{};
    bool selfTestPasses_ = true;
};

}  // namespace tiltrix::sim
