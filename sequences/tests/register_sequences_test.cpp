/*
 * Runs the reading, writing, composing and self-test sequences against one simulated module and
 * compares what they return with what the simulator was given. Hold has to come before the
 * sequence: it finds the module, then clears the wire record and the clock's waits, so the counts
 * cover the sequence's own traffic. Where a fault is wanted, the answer mode changes after Hold,
 * because finding the module comes first.
 */
#include "modulelink/sensor_protocol.h"
#include "regmodel/register_conversion.h"
#include "sequences/calibration_reading.h"
#include "sequences/eeprom_reading.h"
#include "sequences/module_functions.h"
#include "sequences/read_image.h"
#include "sequences/tests/sequence_fixture.h"
#include "sequences/write_and_check.h"

namespace tiltrix::sequences {
namespace {

using std::chrono::milliseconds;

TEST_F(SequenceTest, ReadImageGivesTheThirteenRegistersThenEndsTheSpecialMode) {
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        simulated.SetRegister(kImageRegisters[i], static_cast<std::uint8_t>(0xA0 + i));
    }
    Hold();
    auto link = Link(kRegwrightExchange);
    const auto image = ReadImage(link);
    ASSERT_TRUE(image);
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) EXPECT_EQ((*image)[i], 0xA0 + i);
    const auto out = Out();
    // Thirteen reads and the end report. Byte 1 of a report is its command; in a register access
    // byte 2 holds the address with the read flag and byte 3 the value.
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(out.back().bytes[1], kCmdEndSpecialMode);
    ASSERT_EQ(clock.Waits().size(), 1u);
    EXPECT_EQ(clock.Waits()[0].length, milliseconds(100));
}

class WriteAndCheckTest : public SequenceTest {
protected:
    void SetUp() override {
        for (std::size_t i = kFirstConfigIndex; i < image.size(); ++i) {
            // With thirteen image registers, eleven of them configuration, i runs from 2 to 12:
            // the values go from 0x11 to 0xBB, none of them zero or repeated.
            image[i] = static_cast<std::uint8_t>(0x11 * (i - 1));
        }
        Hold();
    }
    RegisterImage image{};
};

TEST_F(WriteAndCheckTest, ChecksEachRegisterAndNamesItsSteps) {
    simulated.SetRegister(0x0E, 0x33);
    // The register ignores the write and keeps 0x33, which is not its value in the image: exactly
    // one fault, and the check still goes through the others.
    simulated.SetRegisterStuck(0x0E, true);
    auto link = Link(kRegwrightExchange);
    const auto result = WriteAndCheck(link, image, kTargetImage);

    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.faults, 1);
    EXPECT_FALSE(result.AllMatch());
    ASSERT_EQ(observer.checked.size(), kConfigRegisterCount);
    for (const auto& checked : observer.checked) {
        const bool stuck = kImageRegisters[checked.imageIndex] == 0x0E;
        EXPECT_EQ(checked.value, stuck ? 0x33 : image[checked.imageIndex]);
        EXPECT_EQ(checked.matches, !stuck);
        EXPECT_EQ(result.readBack[checked.imageIndex], checked.value);
    }
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{
                  StepEvent(SequenceStep::Writing), StepEvent(SequenceStep::Written),
                  StepEvent(SequenceStep::WriteComplete), StepEvent(SequenceStep::Checking),
                  StepEvent(SequenceStep::CheckFinished), StepEvent(SequenceStep::Finished)}));
}

TEST_F(WriteAndCheckTest, AnUnknownTargetWritesNothingButStillChecks) {
    auto link = Link(kRegwrightExchange);
    const auto result = WriteAndCheck(link, image, 7);
    EXPECT_TRUE(result.answered);
    // Nothing of the image reached the module, so every configuration register differs from it.
    // The check itself went through, which is why answered stays true.
    EXPECT_EQ(result.faults, static_cast<int>(kConfigRegisterCount));
    for (const auto& record : Out()) {
        if (record.bytes[1] == kCmdRegisterAccess) {
            EXPECT_NE(record.bytes[2] & kRegisterReadFlag, 0);
        }
    }
}

TEST_F(SequenceTest, ComposingCarriesTheSensorBitsOfRegister14) {
    simulated.SetRegister(0x14, 0xE0);
    Hold();
    RegisterSettings settings;
    // An empty hexadecimal field would make composing throw, so each gets a value.
    settings.m_strLGThres = settings.m_strLGDur = settings.m_strHGThres = settings.m_strHGDur =
        settings.m_strAnyMotionThres = settings.m_strByte12 = settings.m_strByte13 = u"00";
    settings.m_nRange = 2;
    settings.m_nBandwidth = 6;
    auto link = Link(kRegwrightExchange);
    const auto image = ComposeWriteImageFromModule(link, settings);
    ASSERT_TRUE(image);
    // The sensor's bits 0xE0, 0x10 from range 2 and 0x06 from bandwidth 6 add up to 0xF6; without
    // a module the same settings give 0x16.
    EXPECT_EQ((*image)[ImageIndexOfConfigRegister(0x14)], 0xF6);

    simulated.SetAnswerMode(sim::AnswerMode::NoAnswer);
    EXPECT_FALSE(ComposeWriteImageFromModule(link, settings)) << "no bits from a lost answer";

    module.Drop();
    const auto withoutModule = ComposeWriteImageFromModule(link, settings);
    ASSERT_TRUE(withoutModule);
    EXPECT_EQ((*withoutModule)[ImageIndexOfConfigRegister(0x14)], 0x16);
}

struct SelfTestCase {
    bool passes;
    bool pulled;
    SelfTestOutcome outcome;
};

class SelfTestTest : public SequenceTest, public ::testing::WithParamInterface<SelfTestCase> {};

TEST_P(SelfTestTest, TellsHowTheTestWent) {
    simulated.SetSelfTestPasses(GetParam().passes);
    Hold();
    // Pulled only after Hold, since finding the module needs it plugged in. The pulled case is set
    // to pass, so NotStarted comes from the pull alone.
    if (GetParam().pulled) simulated.Unplug();
    auto link = Link(kRegwrightExchange);
    EXPECT_EQ(RunSelfTest(link), GetParam().outcome);
    if (GetParam().pulled) {
        // A test that never started has no duration to wait out.
        EXPECT_TRUE(clock.Waits().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SelfTestTest,
                         ::testing::Values(SelfTestCase{true, false, SelfTestOutcome::Passed},
                                           SelfTestCase{false, false, SelfTestOutcome::Failed},
                                           SelfTestCase{true, true, SelfTestOutcome::NotStarted}));

TEST_F(SequenceTest, ASilentModuleDoesNotPassTheSelfTest) {
    Hold();
    // The module is still plugged in and only its answers are missing, so the outcome is neither
    // NotStarted nor Failed.
    simulated.SetAnswerMode(sim::AnswerMode::NoAnswer);
    auto link = Link(kRegwrightExchange);
    EXPECT_EQ(RunSelfTest(link), SelfTestOutcome::NoAnswer);
}

TEST_F(SequenceTest, CalibrationIsReadWhileTheEepromIsOpenAndClosedAfter) {
    // Bits 7..6 of the first byte are the offset's low bits and bits 5..0 the gain; the second
    // byte holds the offset's high eight bits. X: 0x80 * 4 + 3 = 0x203 with gain 0x05. Z: 0xFF * 4
    // + 1 = 0x3FD with gain 0.
    const std::uint8_t lowGain[] = {0xC5, 0x3F, 0x40};
    const std::uint8_t high[] = {0x80, 0x00, 0xFF};
    for (std::uint8_t axis = 0; axis < 3; ++axis) {
        simulated.SetRegister(static_cast<std::uint8_t>(0x16 + axis), lowGain[axis]);
        simulated.SetRegister(static_cast<std::uint8_t>(0x1A + axis), high[axis]);
    }
    Hold();
    auto link = Link(kProbeviewExchange);
    const auto calibration = ReadCalibration(link);
    ASSERT_TRUE(calibration);
    EXPECT_EQ((*calibration)[0].offset, 0x203);
    EXPECT_EQ((*calibration)[0].gain, 0x05);
    EXPECT_EQ((*calibration)[1].offset, 0x000);
    EXPECT_EQ((*calibration)[1].gain, 0x3F);
    EXPECT_EQ((*calibration)[2].offset, 0x3FD);
    EXPECT_EQ((*calibration)[2].gain, 0x00);
    const auto out = Out();
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out.front().bytes[2], kControlRegister);
    EXPECT_EQ(out.front().bytes[3], kControlEepromWriteEnable);
    EXPECT_EQ(out.back().bytes[2], kControlRegister);
    EXPECT_EQ(out.back().bytes[3], kControlEepromWriteDisable);
}

// The module takes the switch-on but answers too late: nothing is read, and the EEPROM is
// not left open for writing.
TEST_F(SequenceTest, CalibrationClosesTheEepromWhenTheSwitchOnGoesUnanswered) {
    Hold();
    simulated.SetAnswerMode(sim::AnswerMode::Delayed, kRegisterAnswerTimeout + milliseconds(100));
    auto link = Link(kProbeviewExchange);
    EXPECT_FALSE(ReadCalibration(link));
    const auto out = Out();
    ASSERT_EQ(out.size(), 3u) << "on, a marked end report to get back in step, off";
    EXPECT_EQ(out[1].bytes[kCommandByte], kCmdEndSpecialMode);
    EXPECT_EQ(out.back().bytes[2], kControlRegister);
    EXPECT_EQ(out.back().bytes[3], kControlEepromWriteDisable);
    // Taken from the simulator, not from an answer, so it proves that the switch-off arrived.
    EXPECT_EQ(simulated.Register(kControlRegister), kControlEepromWriteDisable);
}

// The cells, not the working registers: they differ until the next soft reset.
TEST_F(SequenceTest, EepromCellsAreReadOnceEachWhileTheEepromIsOpen) {
    for (std::uint8_t k = 0; k < kConfigRegisterCount; ++k) {
        simulated.SetEepromCell(ConfigurationCell(k), static_cast<std::uint8_t>(0x40 + k));
        // Zeros here give away a reading that takes the working registers instead of the cells,
        // which hold 0x40 to 0x4A.
        simulated.SetRegister(static_cast<std::uint8_t>(0x0B + k), 0x00);
    }
    simulated.SetEepromCell(0x36, 0xC5);  // X: offset low bits 11, gain 5
    simulated.SetEepromCell(0x3A, 0x80);  // X: offset high bits
    simulated.SetEepromCell(0x3C, 0xFF);  // Z: offset high bits
    simulated.SetRegister(0x16, 0x00);
    Hold();
    auto link = Link(kProbeviewExchange);
    const auto contents = ReadEeprom(link);
    ASSERT_TRUE(contents);
    for (std::size_t k = 0; k < kConfigRegisterCount; ++k) {
        EXPECT_EQ(contents->configuration[k], 0x40 + k);
    }
    EXPECT_EQ(contents->calibration[0].offset, 0x203);
    EXPECT_EQ(contents->calibration[0].gain, 0x05);
    // Z's low bits lie in a cell this test does not set, so the mask 0x3FC compares the upper
    // eight bits alone: 0xFF * 4.
    EXPECT_EQ(contents->calibration[2].offset & 0x3FC, 0x3FC);
    const auto out = Out();
    // One report to open, one to close, one per configuration cell and two per axis: a cell read
    // twice would make more.
    ASSERT_EQ(out.size(), 2u + kConfigRegisterCount + 2 * kAxisCount);
    EXPECT_EQ(out.front().bytes[3], kControlEepromWriteEnable);
    EXPECT_EQ(out[1].bytes[2], kRegisterReadFlag | 0x2B);
    EXPECT_EQ(out.back().bytes[3], kControlEepromWriteDisable);
}

TEST_F(SequenceTest, EepromReadingStopsAtALostAnswerAndClosesTheEeprom) {
    Hold();
    // Reports count from 0: report 0 opens the EEPROM, 1 and 2 read cells, and 3 is the read that
    // gets no answer.
    auto device = std::make_unique<FaultBeforeReport>(
        std::move(module.m_hDevice[kSpecialModeSlot]), 3,
        [&] { simulated.SetAnswerMode(sim::AnswerMode::NoAnswer); },
        [&] { simulated.SetAnswerMode(sim::AnswerMode::Prompt); });
    module.m_hDevice[kSpecialModeSlot] = std::move(device);
    auto link = Link(kProbeviewExchange);
    EXPECT_FALSE(ReadEeprom(link));
    const auto out = Out();
    ASSERT_EQ(out.size(), 6u) << "on, two cells, the one unanswered, a marked end report, off";
    EXPECT_EQ(out.back().bytes[2], kControlRegister);
    EXPECT_EQ(out.back().bytes[3], kControlEepromWriteDisable);
    EXPECT_EQ(simulated.Register(kControlRegister), kControlEepromWriteDisable);
}

}  // namespace
}  // namespace tiltrix::sequences
