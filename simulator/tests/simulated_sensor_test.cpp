/*
 * Checks the simulated sensor's register map on its own, without a host or clock: which writes
 * take effect, how samples are coded into data registers, and how gravity becomes counts. Each
 * read is given the current sample by the caller, so a test can change the sample between two
 * reads and see which one a register reflects. The sensor keeps state between calls, such as write
 * enable and held high registers, so the order of the calls is part of each test.
 */
#include "simulator/simulated_sensor.h"

#include <gtest/gtest.h>

namespace tiltrix::sim {
namespace {

constexpr std::uint8_t kControl = kControlRegister;
// A sample of zeros for reads where the measurement does not matter.
constexpr AxisCounts kStill{};

TEST(SimulatedSensor, EepromCellsTakeWritesOnlyWhileEnabledAndLeaveTheWorkingRegister) {
    SimulatedSensor sensor;
    const std::uint8_t working = sensor.WorkingRegister(0x0C);

    sensor.Write(0x2C, 0x5A);
    EXPECT_NE(sensor.Read(0x2C, kStill), 0x5A) << "written without write enable";

    // Bit 0x10 of the control register enables writing to the EEPROM cells and the calibration
    // registers.
    sensor.Write(kControl, 0x10);
    sensor.Write(0x2C, 0x5A);
    EXPECT_EQ(sensor.Read(0x2C, kStill), 0x5A);
    // Cell 0x2C belongs to working register 0x0C, 0x20 below it. Writing the cell leaves that
    // register alone until a soft reset loads it from the cell.
    EXPECT_EQ(sensor.Read(0x0C, kStill), working);

    sensor.Write(kControl, 0x02);  // soft reset
    EXPECT_EQ(sensor.Read(0x0C, kStill), 0x5A);
    // The reset clears the whole control register, write enable included, so a program must enable
    // writing again afterwards.
    EXPECT_EQ(sensor.Read(kControl, kStill), 0x00) << "reset leaves the EEPROM write-enabled";
}

TEST(SimulatedSensor, CalibrationRegistersNeedWriteEnableConfigurationRegistersDoNot) {
    SimulatedSensor sensor;
    sensor.Write(0x0B, 0xC5);
    EXPECT_EQ(sensor.Read(0x0B, kStill), 0xC5);

    const std::uint8_t gain = sensor.Read(0x16, kStill);
    sensor.Write(0x16, 0x3F);
    // The write without enable is dropped silently, and the same write succeeds once the bit is
    // set.
    EXPECT_EQ(sensor.Read(0x16, kStill), gain);
    sensor.Write(kControl, 0x10);
    sensor.Write(0x16, 0x3F);
    EXPECT_EQ(sensor.Read(0x16, kStill), 0x3F);
}

TEST(SimulatedSensor, ReadOnlyRegistersIgnoreWrites) {
    SimulatedSensor sensor;
    for (int address : {0x00, 0x01, 0x02, 0x07, 0x08, 0x09}) {
        const auto reg = static_cast<std::uint8_t>(address);
        const std::uint8_t before = sensor.Read(reg, kStill);
        // The complement differs from the old value in every bit, so even a partly accepted write
        // would be noticed.
        sensor.Write(reg, static_cast<std::uint8_t>(~before));
        EXPECT_EQ(sensor.Read(reg, kStill), before) << address;
    }
}

TEST(SimulatedSensor, SelfTestSetsOrClearsTheResultBit) {
    SimulatedSensor sensor;
    sensor.Write(kControl, 0x04);
    EXPECT_EQ(sensor.Read(0x09, kStill) & 0x80, 0x80);
    EXPECT_EQ(sensor.Read(kControl, kStill), 0x00) << "the self-test bit clears itself";

    // The bit was set by the passing run above, so reading it as clear shows that a failing test
    // actively removes it.
    sensor.SetSelfTestPasses(false);
    sensor.Write(kControl, 0x04);
    EXPECT_EQ(sensor.Read(0x09, kStill) & 0x80, 0x00);
}

TEST(SimulatedSensor, StuckRegisterKeepsItsValue) {
    SimulatedSensor sensor;
    sensor.SetRegisterStuck(0x0E, true);
    const std::uint8_t before = sensor.Read(0x0E, kStill);
    // One more than the old value is sure to differ, even at 0xFF, where the cast wraps it to 0.
    sensor.Write(0x0E, static_cast<std::uint8_t>(before + 1));
    EXPECT_EQ(sensor.Read(0x0E, kStill), before);
}

TEST(SimulatedSensor, DataRegistersCarryTenBitTwosComplementWithNewDataFlag) {
    SimulatedSensor sensor;
    // As ten bits, -1 is 0x3FF, giving 0xFF high and 0xC0 low, plus the flag in bit 0: 0xC1. -512
    // is 0x200, giving 0x80 and 0x01; 256 is 0x100, giving 0x40 and 0x01.
    const AxisCounts counts{-1, -512, 256};
    EXPECT_EQ(sensor.Read(0x02, counts), 0xC1);
    EXPECT_EQ(sensor.Read(0x03, counts), 0xFF);
    EXPECT_EQ(sensor.Read(0x04, counts), 0x01);
    EXPECT_EQ(sensor.Read(0x05, counts), 0x80);
    EXPECT_EQ(sensor.Read(0x06, counts), 0x01);
    EXPECT_EQ(sensor.Read(0x07, counts), 0x40);
}

// Two samples whose high bytes differ on every axis: A gives 0xFF, 0x19, 0x40 and B gives
// 0x32, 0xB5, 0xE7 in the high registers 0x03, 0x05 and 0x07.
constexpr AxisCounts kSampleA{-1, 100, 256};
// The last two bits are zero on all three axes here, so the low registers read 0x01; only the high
// registers tell the two samples apart on every axis.
constexpr AxisCounts kSampleB{200, -300, -100};

TEST(SimulatedSensor, ALowDataRegisterReadHoldsItsAxisHighRegisterUntilThatIsRead) {
    struct Step {
        const char* what;
        std::uint8_t address;
        AxisCounts current;
        std::uint8_t expected;
    };
    // The steps build on each other. A low read during sample A makes the next high read on that
    // axis give A's byte even though B is current. With two low reads in a row the later one
    // counts: Z gives 0x40 from A and not 0xE7 from B.
    const Step steps[] = {
        {"high without a low read", 0x03, kSampleB, 0x32},
        {"low holds", 0x02, kSampleA, 0xC1},
        {"held high", 0x03, kSampleB, 0xFF},
        {"released", 0x03, kSampleB, 0x32},
        {"Y low holds Y only", 0x04, kSampleA, 0x01},
        {"Z not held", 0x07, kSampleB, 0xE7},
        {"X not held", 0x03, kSampleB, 0x32},
        {"Y held", 0x05, kSampleB, 0x19},
        {"first low", 0x06, kSampleB, 0x01},
        {"second low holds anew", 0x06, kSampleA, 0x01},
        {"held by the second", 0x07, kSampleB, 0x40},
    };
    // One sensor serves all steps, since a hold taken in one step is checked in a later one.
    SimulatedSensor sensor;
    for (const auto& step : steps) {
        EXPECT_EQ(sensor.Read(step.address, step.current), step.expected) << step.what;
    }
}

TEST(SimulatedSensor, PeekLeavesTheHoldAndSoftResetReleasesIt) {
    SimulatedSensor sensor;
    sensor.Read(0x02, kSampleA);
    EXPECT_EQ(sensor.Peek(0x03, kSampleB), 0xFF);
    EXPECT_EQ(sensor.Read(0x03, kSampleB), 0xFF) << "a peek released the hold";
    // The read before it released the hold, so the peek now shows the current sample.
    EXPECT_EQ(sensor.Peek(0x03, kSampleB), 0x32);

    sensor.Peek(0x02, kSampleA);
    EXPECT_EQ(sensor.Read(0x03, kSampleB), 0x32) << "a peek took a hold";

    // Takes a new hold, which would give 0xFF below if the reset did not release it.
    sensor.Read(0x02, kSampleA);
    sensor.Write(kControl, 0x02);  // soft reset
    EXPECT_EQ(sensor.Read(0x03, kSampleB), 0x32);
}

TEST(SimulatedSensor, MeasureFollowsRangeOffsetAndGain) {
    SimulatedSensor sensor;
    const Gravity flat{0.0, 0.0, 1.0};
    const Gravity none{0.0, 0.0, 0.0};
    sensor.SetWorkingRegister(0x14, 0x00);  // +/-2 g
    AxisCounts counts = sensor.Measure(flat, none, {});
    EXPECT_EQ(counts.x, 0);
    EXPECT_EQ(counts.z, 256);

    sensor.SetWorkingRegister(0x14, 0x08);  // +/-4 g halves the counts
    EXPECT_EQ(sensor.Measure(flat, none, {}).z, 128);
    // Back to the finer range, because the offset steps below are reckoned at 256 counts per g.
    sensor.SetWorkingRegister(0x14, 0x00);

    // One offset step is 8 counts at +/-2 g; -1 is all ten bits set.
    sensor.SetWorkingRegister(0x16, 0xE0);  // offset bits 1..0 = 3, gain 0x20
    // 0xFF supplies the upper eight bits of the X offset and the top two bits of 0x16 the rest:
    // together 0x3FF, or -1, which is one step of 8 counts downwards.
    sensor.SetWorkingRegister(0x1A, 0xFF);
    EXPECT_EQ(sensor.Measure(flat, none, {}).x, -8);

    // 2.5 g would be 640 counts, beyond the ten-bit range of -512 to 511, so the result stops at
    // the limit and does not wrap round.
    EXPECT_EQ(sensor.Measure({2.5, -2.5, 0.0}, none, {}).x, 511) << "clamped to ten bits";
    EXPECT_EQ(sensor.Measure({0.0, -2.5, 0.0}, none, {}).y, -512);
    // The second argument adds to gravity: 0.1 g is 25.6 counts, rounded to 26, and the offset
    // still in force takes off 8.
    EXPECT_EQ(sensor.Measure(flat, {0.1, 0.0, 0.0}, {}).x, 26 - 8);
}

}  // namespace
}  // namespace tiltrix::sim
