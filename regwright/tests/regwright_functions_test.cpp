/*
 * Drives the self test, the soft reset and the axis window, and checks the registers written and
 * read, the pauses and the texts shown. SetUp silences the module's noise, starts the window and
 * then clears wire and waits, so the first record in a test belongs to its command. The axis
 * window samples on a timer that the tests fire by hand.
 */
#include "platform/ui/pictures.h"
#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/screenshot.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "regwright/tests/regwright_fixture.h"

namespace tiltrix::regwright {
namespace {

using std::chrono::milliseconds;

class RegwrightFunctionsTest : public RegwrightTest {
protected:
    void SetUp() override {
        module.SetNoiseAmplitude(0);
        Start();
        host.ClearWire();
        clock.ClearWaits();
    }
    bool SelfTestLampLit() const {
        // Compares the picture on the lamp with the lit one, as the lamp's state is judged here by
        // what it shows.
        return SamePicture(dialog->Picture(kFirstLamp), ui::LitLampPicture());
    }

    sim::SimulatedModule module = host.AddModule();
};

TEST_F(RegwrightFunctionsTest, PassedSelfTestIsReportedAndReadAgain) {
    ASSERT_FALSE(SelfTestLampLit());
    dialog->TriggerCommand(kSelftestCommand);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kSelftestPassedText);
    EXPECT_EQ(prompts.messages()[0].caption, kSelftestCaption);
    EXPECT_TRUE(SelfTestLampLit());

    const auto writes = Writes();
    ASSERT_FALSE(writes.empty());
    // The command begins by writing 0x04 to register 0x0A, waits 50 ms and then reads the result
    // from 0x09.
    EXPECT_EQ(writes[0].bytes[2], 0x0A);
    EXPECT_EQ(writes[0].bytes[3], 0x04);
    const auto registers = RegistersRead();
    // One read for the result and 13 for the rows of the register list.
    ASSERT_GE(registers.size(), 14u);
    EXPECT_EQ(registers[0], 0x09);
    EXPECT_EQ(clock.Waits().at(0).length, milliseconds(50));
}

TEST_F(RegwrightFunctionsTest, FailedSelfTestIsReportedWithoutARead) {
    module.SetSelfTestPasses(false);
    dialog->TriggerCommand(kSelftestCommand);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kSelftestFailedText);
    // The single read is the result itself; after a failure the register list is not read again.
    EXPECT_EQ(RegistersRead(), std::vector<std::uint8_t>{0x09});
}

TEST_F(RegwrightFunctionsTest, SelfTestThatCannotStartReportsAMalfunction) {
    module.Unplug();  // the notice has not been handled yet
    dialog->TriggerCommand(kSelftestCommand);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kSelftestStartFailedText);
    EXPECT_EQ(prompts.messages()[0].caption, kSelftestStartFailedCaption);
}

TEST_F(RegwrightFunctionsTest, SoftResetReloadsFromTheEepromAndReadsAgain) {
    // Changes the EEPROM cell alone. Its working register 0x0C, shown in row 3, takes the value
    // over only when the reset reloads it.
    module.SetEepromCell(0x2C, 0x77);
    dialog->TriggerCommand(kSoftResetCommand);
    EXPECT_EQ(Writes().at(0).bytes[3], 0x02);
    EXPECT_EQ(clock.Waits().at(0).length, milliseconds(250));
    EXPECT_EQ(dialog->CellText(kRegisterList, 3, 2), "0x77");
    EXPECT_EQ(dialog->Text(kLgThresEdit), "77");
}

struct AxisCase {
    sim::Gravity gravity;
    QString x, y, z;
};

class RegwrightAxisTest : public RegwrightFunctionsTest,
                          public ::testing::WithParamInterface<AxisCase> {};

TEST_P(RegwrightAxisTest, EachTickShowsTheThreeCounts) {
    module.SetGravity(GetParam().gravity);
    dialog->TriggerCommand(kAxisValuesCommand);
    EXPECT_TRUE(dialog->axisDialog().isVisible());
    EXPECT_EQ(timers.Period(TimerOwner(), kAxisTimerId), milliseconds(50));
    ASSERT_TRUE(timers.Fire(TimerOwner(), kAxisTimerId));

    // For each axis the odd address is read before the even one. The list is complete, so opening
    // the axis window must read nothing by itself.
    EXPECT_EQ(RegistersRead(), (std::vector<std::uint8_t>{0x03, 0x02, 0x05, 0x04, 0x07, 0x06}));
    EXPECT_EQ(dialog->axisDialog().Text(kAxisXValue), GetParam().x);
    EXPECT_EQ(dialog->axisDialog().Text(kAxisYValue), GetParam().y);
    EXPECT_EQ(dialog->axisDialog().Text(kAxisZValue), GetParam().z);
}

// One g is 256 counts and the range is -512 to 511: -2.5 g would be -640 and stops at -512, 2.5 g
// would be 640 and stops at 511, and -1/256 g gives -1.
INSTANTIATE_TEST_SUITE_P(Counts, RegwrightAxisTest,
                         ::testing::Values(AxisCase{{-2.5, 2.5, -1.0 / 256}, "-512", "511", "-1"},
                                           AxisCase{{0.0, 0.0, 1.0}, "0", "0", "256"}));

TEST_F(RegwrightFunctionsTest, ClosingTheAxisWindowKeepsSampling) {
    dialog->TriggerCommand(kAxisValuesCommand);
    // Closing hides the window but leaves the timer running.
    dialog->axisDialog().OnCancel();
    EXPECT_FALSE(dialog->axisDialog().isVisible());
    module.SetGravity({0.0, 0.5, 1.0});
    ASSERT_TRUE(timers.Fire(TimerOwner(), kAxisTimerId));
    // No tick follows the reopening, so 0.5 * 256 = 128 must come from the one fired while the
    // window was hidden.
    dialog->TriggerCommand(kAxisValuesCommand);
    EXPECT_EQ(dialog->axisDialog().Text(kAxisYValue), "128");
}

TEST_F(RegwrightFunctionsTest, Screenshots) {
    module.SetRegister(0x09, 0x84);
    dialog->TriggerCommand(kReadButton);
    dialog->show();
    dialog->TriggerCommand(kAxisValuesCommand);
    ASSERT_TRUE(timers.Fire(TimerOwner(), kAxisTimerId));
    // Beside the test program, for a person to look at.
    const QString directory = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(ui::SaveScreenshot(*dialog, directory + "/regwright_main.png"));
    EXPECT_TRUE(ui::SaveScreenshot(dialog->axisDialog(), directory + "/regwright_axis.png"));
    // An empty list means that no text is cut off in the window.
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());
    EXPECT_EQ(ui::ClippedTexts(dialog->axisDialog()), QStringList());
}

}  // namespace
}  // namespace tiltrix::regwright
