#include "calibration/offset_adjustment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "calibration/tests/calibration_fixture.h"
#include "modulelink/discovery.h"

namespace tiltrix::calibration {
namespace {

constexpr const AxisRow& kX = kAxisTable[0];
constexpr const AxisRow& kZ = kAxisTable[2];
constexpr std::uint8_t kNominalGain = 0x20;  // the simulated module's factory gain

TEST(OffsetCorrectionTest, StepIsAnEighthTowardsMinusInfinityWithUnitStepsNearTheTarget) {
    struct Case {
        int deviation;
        int step;
        int offsetDelta;
    };
    for (const Case& c : {Case{5, 0, -1},
                          {7, 0, -1},
                          {8, 1, -1},
                          {15, 1, -1},
                          {16, 2, -2},
                          {40, 5, -5},
                          {44, 5, -5},
                          {-1, -1, +1},
                          {-7, -1, +1},
                          {-8, -1, +1},
                          {-9, -2, +2},
                          {-16, -2, +2},
                          {-17, -3, +3},
                          {-40, -5, +5}}) {
        const OffsetCorrection correction = CorrectionFor(c.deviation);
        EXPECT_EQ(correction.step, c.step) << c.deviation;
        EXPECT_EQ(correction.offsetDelta, c.offsetDelta) << c.deviation;
    }
}

TEST(OffsetCorrectionTest, OnTargetWithinFourCounts) {
    for (int reading : {-4, 0, 4}) EXPECT_TRUE(OnTarget(reading, 0)) << reading;
    for (int reading : {-5, 5}) EXPECT_FALSE(OnTarget(reading, 0)) << reading;
    for (int reading : {252, 260}) EXPECT_TRUE(OnTarget(reading, 256)) << reading;
    for (int reading : {251, 261}) EXPECT_FALSE(OnTarget(reading, 256)) << reading;
}

// One axis's adjustment on its own, on a module found as the tool finds it.
class AdjustAxisTest : public CalibrationTest {
protected:
    void SetUp() override {
        // The tool holds the module at +/-2 g, where an offset step is worth 8 counts.
        module_.SetRegister(0x14, kCalibrationRangeBandwidth);
        ASSERT_TRUE(FindModule(host, device_, kCalibrationDiscovery));
        ClearTraffic();
    }
    // The module reads `counts` off 0 g on X and Y and off 1 g on Z.
    void SetError(double x, double y, double z) { module_.SetBias({x / 256, y / 256, z / 256}); }
    AxisOutcome Adjust(const AxisRow& axis) { return AdjustAxis(device_, clock, axis); }

    static std::vector<std::string> Begin(const AxisRow& axis) {
        return {"flush", Write(0x0A, 0x10), Read(axis.gainOffsetRegister), "flush"};
    }
    static std::vector<std::string> Measure(const AxisRow& axis) {
        return {Read(axis.lowDataRegister), Read(axis.highDataRegister),
                Read(axis.gainOffsetRegister), Read(axis.offsetHighRegister)};
    }
    // The offset's low bits with the gain cleared, its high bits, then the gain put back.
    static std::vector<std::string> SetOffset(const AxisRow& axis, std::uint8_t low,
                                              std::uint8_t high, std::uint8_t restored) {
        return {Write(axis.gainOffsetRegister, low),
                Write(axis.offsetHighRegister, high),
                Wait(50),
                Read(axis.gainOffsetRegister),
                Write(axis.gainOffsetRegister, restored),
                Wait(50)};
    }
    static std::vector<std::string> CopyToEeprom(const AxisRow& axis, std::uint8_t low,
                                                 std::uint8_t high) {
        return {Read(axis.gainOffsetRegister),
                Read(axis.offsetHighRegister),
                Wait(50),
                Write(static_cast<std::uint8_t>(axis.gainOffsetRegister + 0x20), low),
                Wait(50),
                Write(static_cast<std::uint8_t>(axis.offsetHighRegister + 0x20), high),
                Wait(200)};
    }
    int Reading(const AxisRow& axis) const {
        const sim::AxisCounts counts = module_.Counts();
        return axis.letter == u'X' ? counts.x : axis.letter == u'Y' ? counts.y : counts.z;
    }

    sim::SimulatedModule module_ = AddQuietModule();
    ModuleDevice device_;
};

TEST_F(AdjustAxisTest, ReadingInsideTheWindowChangesNothingButIsStillCopied) {
    SetError(3, 0, 0);
    module_.SetEepromCell(0x36, 0x11);
    module_.SetEepromCell(0x3A, 0x22);
    EXPECT_EQ(Adjust(kX), AxisOutcome::Finished);
    EXPECT_EQ(Traffic(), Join({Begin(kX), Measure(kX), CopyToEeprom(kX, kNominalGain, 0x00)}));
    EXPECT_EQ(module_.EepromCell(0x36), kNominalGain);
    EXPECT_EQ(module_.EepromCell(0x3A), 0x00);
    EXPECT_EQ(Reading(kX), 3);
}

// Offsets below are ten bits: -1 is 0x3FF (low bits 11, high 0xFF), -5 is 0x3FB (11, 0xFE),
// +5 is 0x005 (01, 0x01), +1 is 0x001 (01, 0x00).
TEST_F(AdjustAxisTest, ReadingSixAboveMovesTheOffsetByOneAndMeasuresAgain) {
    SetError(6, 0, 0);
    EXPECT_EQ(Adjust(kX), AxisOutcome::Finished);
    EXPECT_EQ(Traffic(), Join({Begin(kX), Measure(kX), SetOffset(kX, 0xC0, 0xFF, 0xE0), Measure(kX),
                               CopyToEeprom(kX, 0xE0, 0xFF)}));
    EXPECT_EQ(Reading(kX), -2);
}

TEST_F(AdjustAxisTest, ReadingFarAboveIsCorrectedOnceWithoutANewMeasurement) {
    SetError(40, 0, 0);
    EXPECT_EQ(Adjust(kX), AxisOutcome::Finished);
    EXPECT_EQ(Traffic(), Join({Begin(kX), Measure(kX), SetOffset(kX, 0xC0, 0xFE, 0xE0),
                               CopyToEeprom(kX, 0xE0, 0xFE)}));
    EXPECT_EQ(Reading(kX), 0);
    EXPECT_EQ(module_.EepromCell(0x36), 0xE0);
    EXPECT_EQ(module_.EepromCell(0x3A), 0xFE);
}

TEST_F(AdjustAxisTest, ReadingFarBelowIsCorrectedAndMeasuredAgain) {
    SetError(-40, 0, 0);
    EXPECT_EQ(Adjust(kX), AxisOutcome::Finished);
    EXPECT_EQ(Traffic(), Join({Begin(kX), Measure(kX), SetOffset(kX, 0x40, 0x01, 0x60), Measure(kX),
                               CopyToEeprom(kX, 0x60, 0x01)}));
    EXPECT_EQ(Reading(kX), 0);
}

TEST_F(AdjustAxisTest, ZAimsAtOneG) {
    SetError(0, 0, -6);  // reads 250
    EXPECT_EQ(Adjust(kZ), AxisOutcome::Finished);
    EXPECT_EQ(Traffic(), Join({Begin(kZ), Measure(kZ), SetOffset(kZ, 0x40, 0x00, 0x60), Measure(kZ),
                               CopyToEeprom(kZ, 0x60, 0x00)}));
    EXPECT_EQ(Reading(kZ), 258);

    module_.SetRegister(0x18, kNominalGain);
    module_.SetRegister(0x1C, 0x00);
    SetError(0, 0, 44);  // reads 300
    ClearTraffic();
    EXPECT_EQ(Adjust(kZ), AxisOutcome::Finished);
    EXPECT_EQ(Traffic(), Join({Begin(kZ), Measure(kZ), SetOffset(kZ, 0xC0, 0xFE, 0xE0),
                               CopyToEeprom(kZ, 0xE0, 0xFE)}));
    EXPECT_EQ(Reading(kZ), 260);
}

TEST_F(AdjustAxisTest, TheGainBitsSurviveTheOffsetWrites) {
    module_.SetRegister(0x16, 0x2B);
    SetError(-40, 0, 0);
    EXPECT_EQ(Adjust(kX), AxisOutcome::Finished);
    EXPECT_EQ(module_.Register(0x16) & 0x3F, 0x2B);
    EXPECT_EQ(module_.EepromCell(0x36) & 0x3F, 0x2B);
}

// Offset writes that never take: the reading stays far below the target for ever.
TEST_F(AdjustAxisTest, AnAxisThatNeverSettlesStopsAtTheLimitAndKeepsItsEepromCells) {
    module_.SetRegisterStuck(0x16, true);
    module_.SetRegisterStuck(0x1A, true);
    module_.SetEepromCell(0x36, 0x11);
    module_.SetEepromCell(0x3A, 0x22);
    SetError(-40, 0, 0);
    EXPECT_EQ(Adjust(kX), AxisOutcome::NotSettled);
    const auto traffic = Traffic();
    EXPECT_EQ(std::count(traffic.begin(), traffic.end(), Read(kX.lowDataRegister)),
              kMaxMeasurements);
    EXPECT_EQ(module_.EepromCell(0x36), 0x11);
    EXPECT_EQ(module_.EepromCell(0x3A), 0x22);
}

// Only the offset's high register is stuck: each correction still moves its low bits, which
// share the register with the gain and go into the EEPROM with it at a later gain change.
TEST_F(AdjustAxisTest, AnAxisThatNeverSettlesGetsItsOffsetBack) {
    const std::uint8_t low = module_.Register(0x16);
    const std::uint8_t high = module_.Register(0x1A);
    module_.SetRegisterStuck(0x1A, true);
    SetError(-40, 0, 0);  // the low bits alone reach 24 counts at most
    EXPECT_EQ(Adjust(kX), AxisOutcome::NotSettled);
    EXPECT_EQ(module_.Register(0x16), low);
    EXPECT_EQ(module_.Register(0x1A), high);
}

TEST_F(AdjustAxisTest, WithoutAModuleNothingIsSentAndTheAdjustmentStops) {
    ModuleDevice empty;
    EXPECT_EQ(AdjustAxis(empty, clock, kZ), AxisOutcome::ModuleSilent);
    EXPECT_TRUE(host.Wire().empty());
    EXPECT_TRUE(clock.Waits().empty());
}

// The module fails at each wait of the adjustment in turn: the adjustment stops at the
// first exchange that fails, and the EEPROM holds only offsets read back from the module.
class AdjustAxisFaultTest : public AdjustAxisTest {
protected:
    enum class Fault { None, Unplug, NoAnswer };

    // A module of its own each run, 40 counts below on X; the fault strikes at the start of
    // wait `failingWait`. Returns the number of waits.
    int Run(Fault fault, int failingWait) {
        const std::u16string serial =
            u"F" + std::u16string(1, static_cast<char16_t>(u'A' + runs_++));
        faulty_ = AddQuietModule(serial);
        faulty_.SetRegister(0x14, kCalibrationRangeBandwidth);
        faulty_.SetBias({-40.0 / 256, 0, 0});
        faulty_.SetEepromCell(0x36, 0x11);
        faulty_.SetEepromCell(0x3A, 0x22);
        ModuleDevice device;
        EXPECT_TRUE(OpenModuleBySerial(host, serial, device));
        int waits = 0;
        clock.SetSleepObserver([&] {
            if (waits++ != failingWait) return;
            if (fault == Fault::Unplug) faulty_.Unplug();
            if (fault == Fault::NoAnswer) faulty_.SetAnswerMode(sim::AnswerMode::NoAnswer);
        });
        ClearTraffic();
        outcome_ = AdjustAxis(device, clock, kX);
        clock.SetSleepObserver({});
        faulty_.Unplug();
        return waits;
    }

    int runs_ = 0;
    sim::SimulatedModule faulty_ = AddQuietModule(u"F");
    AxisOutcome outcome_ = AxisOutcome::Finished;
};

TEST_F(AdjustAxisFaultTest, AModuleThatFailsAtAnyStepLeavesOnlyValuesReallyRead) {
    const int waits = Run(Fault::None, -1);
    ASSERT_EQ(outcome_, AxisOutcome::Finished);
    // The last wait follows the last exchange: a fault there meets nothing.
    for (const Fault fault : {Fault::Unplug, Fault::NoAnswer}) {
        for (int failingWait = 0; failingWait + 1 < waits; ++failingWait) {
            SCOPED_TRACE(testing::Message()
                         << "fault " << static_cast<int>(fault) << " at wait " << failingWait);
            Run(fault, failingWait);
            EXPECT_EQ(outcome_, AxisOutcome::ModuleSilent);
            // Pulled between the two cells, one may be new and the other old; neither holds
            // anything but what it held or what its register was read to hold.
            for (const auto& [cell, working, before] :
                 {std::tuple{0x36, 0x16, 0x11}, std::tuple{0x3A, 0x1A, 0x22}}) {
                const int now = faulty_.EepromCell(static_cast<std::uint8_t>(cell));
                EXPECT_TRUE(now == before ||
                            now == faulty_.Register(static_cast<std::uint8_t>(working)))
                    << std::hex << cell << ": " << now;
            }
            // Nothing follows the exchange that failed: a silent module leaves one request
            // unanswered, and it is the last.
            const auto traffic = Traffic();
            const auto unanswered =
                std::count_if(traffic.begin(), traffic.end(),
                              [](const std::string& line) { return line.ends_with("unanswered"); });
            EXPECT_EQ(unanswered, fault == Fault::NoAnswer ? 1 : 0);
            if (unanswered == 1) {
                const auto last =
                    std::find_if(traffic.rbegin(), traffic.rend(),
                                 [](const std::string& line) { return !line.starts_with("wait"); });
                EXPECT_TRUE(last->ends_with("unanswered")) << *last;
            }
        }
    }
}

}  // namespace
}  // namespace tiltrix::calibration
