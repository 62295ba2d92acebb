/*
 * Checks how raw bytes become signed acceleration counts and how a whole sample is taken from a
 * module, either by reading registers or from a joystick report. The table-driven tests cover the
 * decoding alone. The fixture tests run against a simulated module with fixed gravity and no
 * noise, so both paths must give the same exact counts. The recorded wire traffic shows which
 * registers were asked for, and the simulated clock shows how long a silent module holds up the
 * caller.
 */
#include "modulelink/accel_sample.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "modulelink/discovery.h"
#include "modulelink/tests/simulated_module_fixture.h"

namespace tiltrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ReportCase {
    Bytes report;
    AccelSample expected;
};

class JoystickDecoding : public ::testing::TestWithParam<ReportCase> {};

// Each axis is low + 256 * (high & 3) less its zero point, 512 for X and Y but 256 for Z. So FF 03
// is 1023 and gives 511 on X and 767 on Z, and a high byte of FE counts as 02. Bytes past the
// sixth data byte are ignored, and those a short report lacks count as zero.
TEST_P(JoystickDecoding, GivesSignedCountsFromTheLowTwoBitsOfEachHighByte) {
    EXPECT_EQ(DecodeJoystickReport(GetParam().report), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, JoystickDecoding,
    ::testing::Values(ReportCase{{0, 0x00, 0x02, 0x00, 0x02, 0x00, 0x01}, {0, 0, 0}},
                      ReportCase{{0, 0xFF, 0x03, 0xFF, 0x03, 0xFF, 0x03}, {511, 511, 767}},
                      ReportCase{{0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {-512, -512, -256}},
                      ReportCase{{0, 0x00, 0xFE, 0x00, 0x02, 0x00, 0x01}, {0, 0, 0}},
                      ReportCase{{0, 0x34, 0x02, 0x00, 0x02, 0x00, 0x01, 0xFF, 0xFF}, {52, 0, 0}},
                      ReportCase{{0, 0x00, 0x02}, {0, -512, -256}}));

struct RegisterPairCase {
    std::uint8_t low;
    std::uint8_t high;
    std::int32_t expected;
};

class AxisComposition : public ::testing::TestWithParam<RegisterPairCase> {};

// The high register holds the upper eight bits and the top two bits of the low register the rest.
// C0 with 7F is 127 * 4 + 3 = 511; 3F with 40 is 256, as the low six bits do not count.
TEST_P(AxisComposition, IsTenBitTwosComplement) {
    EXPECT_EQ(ComposeAxisCounts(GetParam().low, GetParam().high), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Registers, AxisComposition,
                         ::testing::Values(RegisterPairCase{0xC0, 0xFF, -1},
                                           RegisterPairCase{0x00, 0x80, -512},
                                           RegisterPairCase{0xC0, 0x7F, 511},
                                           RegisterPairCase{0x3F, 0x40, 256},
                                           RegisterPairCase{0x00, 0x00, 0}));

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(Conversions, DegreesUseTheEightDecimalPi) {
    // asin(1) is half of pi, and dividing by 3.14159265 instead of the full pi leaves the result
    // about 1.028e-7 above 90. Two decimals hide the difference.
    EXPECT_EQ(Format("%.10f", RadiansToDegrees(std::asin(1.0))), "90.0000001028");
    EXPECT_EQ(Format("%.2f", RadiansToDegrees(std::asin(1.0))), "90.00");
    // One g is 256 counts.
    EXPECT_DOUBLE_EQ(CountsToG(-128), -0.5);
}

class SampleReadingTest : public SimulatedModuleTest {
protected:
    void SetUp() override {
        simulated.SetNoiseAmplitude(0);
        // At 256 counts per g this gives 128, -64 and 256, the sample the tests below expect.
        simulated.SetGravity({0.5, -0.25, 1.0});
        ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
        // Drops whatever discovery sent, so that the wire holds only the test's own requests.
        host.ClearWire();
    }
    std::vector<std::uint8_t> RegistersRead() const {
        std::vector<std::uint8_t> addresses;
        // Byte 2 is the address with the read flag in its top bit: 0x83 on the wire is register
        // 0x03. The command is not looked at, so an end report would show up as address 0.
        for (const auto& record : host.Wire(sim::WireDirection::Out))
            addresses.push_back(record.bytes[2] & 0x7F);
        return addresses;
    }

    // Added while the fixture is constructed, so the module is there before SetUp looks for it.
    sim::SimulatedModule simulated = host.AddModule();
};

TEST_F(SampleReadingTest, RegisterPathReadsSixRegistersInTheGivenOrder) {
    const AccelSample expected{128, -64, 256};
    EXPECT_EQ(ReadRegisterSample(module, kRegwrightExchange, AxisReadOrder::HighFirst), expected);
    EXPECT_EQ(RegistersRead(), (std::vector<std::uint8_t>{0x03, 0x02, 0x05, 0x04, 0x07, 0x06}));

    host.ClearWire();
    EXPECT_EQ(ReadRegisterSample(module, kInclinoExchange, AxisReadOrder::LowFirst), expected);
    EXPECT_EQ(RegistersRead(), (std::vector<std::uint8_t>{0x02, 0x03, 0x04, 0x05, 0x06, 0x07}));
}

// Zero registers compose to zero counts, unlike an all-zero joystick report, which decodes to the
// negative zero points.
TEST_F(SampleReadingTest, RegisterPathOfAGoneModuleReadsZero) {
    simulated.Unplug();
    EXPECT_EQ(ReadRegisterSample(module, kRegwrightExchange, AxisReadOrder::HighFirst),
              AccelSample{});
}

TEST_F(SampleReadingTest, CheckedRegisterPathReadsTheSameAndStopsAtTheFirstSilence) {
    EXPECT_EQ(TryReadRegisterSample(module, kInclinoExchange, AxisReadOrder::LowFirst),
              (AccelSample{128, -64, 256}));
    host.ClearWire();
    simulated.SetAnswerMode(sim::AnswerMode::NoAnswer);
    EXPECT_EQ(TryReadRegisterSample(module, kInclinoExchange, AxisReadOrder::LowFirst),
              std::nullopt);
    // A single request shows that nothing was sent after the first read failed. The silence leaves
    // the handle out of step, so a further read through it would first have to send a marked end
    // report.
    EXPECT_EQ(RegistersRead(), (std::vector<std::uint8_t>{0x02}));
}

TEST_F(SampleReadingTest, CheckedReportPathGivesNothingForAMissingReport) {
    EXPECT_EQ(TryReadJoystickSample(module), (AccelSample{128, -64, 256}));
    simulated.SetAnswerMode(sim::AnswerMode::NoAnswer);
    // Reports queued before the module fell silent could still be read, so they are discarded
    // first.
    module.Joystick()->Flush();
    EXPECT_EQ(TryReadJoystickSample(module), std::nullopt);
    simulated.Unplug();
    EXPECT_EQ(TryReadJoystickSample(module), std::nullopt);
}

TEST_F(SampleReadingTest, ReportPathDecodesTheNextJoystickReport) {
    EXPECT_EQ(ReadJoystickSample(module), (AccelSample{128, -64, 256}));
}

TEST_F(SampleReadingTest, ReportPathOfAPulledModuleReadsTheAllZeroReport) {
    simulated.Unplug();
    const AccelSample zeroReport{-512, -512, -256};
    EXPECT_EQ(ReadJoystickSample(module), zeroReport);
    // A pulled module fails the read at once, without waiting out the time limit.
    EXPECT_EQ(clock.Now(), std::chrono::milliseconds(0));
}

TEST_F(SampleReadingTest, SilentModuleCostsOneTimeLimitAndReadsTheAllZeroReport) {
    simulated.SetAnswerMode(sim::AnswerMode::NoAnswer);
    EXPECT_EQ(ReadJoystickSample(module), (AccelSample{-512, -512, -256}));
    // Exactly one limit has passed, so the silent read is not tried again.
    EXPECT_EQ(clock.Now(), kJoystickReportTimeout);
}

}  // namespace
}  // namespace tiltrix
