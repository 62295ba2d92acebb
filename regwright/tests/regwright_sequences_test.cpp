/*
 * Writes a known configuration to the working registers or to the EEPROM, then checks the order,
 * values and timing of the writes and the result shown for each register. The module's contents
 * are set before Start, the controls are filled afterwards, and wire and waits are cleared last,
 * so that only the write under test is recorded. The simulated clock moves only when something
 * waits, which lets pauses be compared exactly.
 */
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "regwright/tests/regwright_fixture.h"

namespace tiltrix::regwright {
namespace {

using std::chrono::milliseconds;

// Registers 0x0B to 0x13 as the controls in SetUp compose them. In 0x0B the LG enable gives 0x01
// and counter entry 1 gives 0x04, together 0x05. In 0x11 the any-motion duration 1, HG hysteresis
// 1 and LG hysteresis 2 give 0x40 | 0x08 | 0x02 = 0x4A.
constexpr std::uint8_t kComposed[] = {0x05, 0x0A, 0x00, 0x80, 0x00, 0x10, 0x4A, 0x00, 0x00};

class RegwrightWriteTest : public RegwrightTest {
protected:
    void SetUp() override {
        // The top three bits are the module's own and must survive the write.
        module.SetRegister(0x14, 0xE0);
        Start();
        // A configuration to write: LG enabled, counter LG 1 ... as in the example file.
        dialog->SetCheck(kEnableLgCheck, 1);
        dialog->SetCheck(kEnableHgCheck, 0);
        dialog->SetCheck(kCounterLgFirstRadio, 0);
        dialog->SetCheck(kCounterLgFirstRadio + 1, 1);
        dialog->SetText(kLgThresEdit, "0A");
        dialog->SetText(kLgDurEdit, "00");
        dialog->SetText(kHgThresEdit, "80");
        dialog->SetText(kHgDurEdit, "00");
        dialog->SetText(kAnyMotionThresEdit, "10");
        dialog->SetCurSel(kLgHystList, 2);
        dialog->SetCurSel(kHgHystList, 1);
        dialog->SetCurSel(kAnyMotionDurList, 1);
        dialog->SetText(kByte12Edit, "00");
        dialog->SetText(kByte13Edit, "00");
        dialog->SetCurSel(kRangeList, 1);
        dialog->SetCurSel(kBandwidthList, 4);
        host.ClearWire();
        clock.ClearWaits();
    }
    void ChooseTarget(int target) { dialog->SetCurSel(kTargetList, target); }
    // The values the settings above compose to, registers 0x0B to 0x15.
    static std::vector<std::uint8_t> ExpectedValues() {
        std::vector<std::uint8_t> values(std::begin(kComposed), std::end(kComposed));
        // 0x14 joins the module's bits with range entry 1 and bandwidth entry 4: 0xE0 | 0x08 |
        // 0x04 = 0xEC.
        values.push_back(0xEC);
        values.push_back(0x80);
        return values;
    }

    sim::SimulatedModule module = host.AddModule();
};

TEST_F(RegwrightWriteTest, ImageWritesElevenRegistersWithoutPausesAndChecksThem) {
    ChooseTarget(0);
    dialog->TriggerCommand(kWriteButton);

    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 11u);
    for (std::size_t k = 0; k < writes.size(); ++k) {
        EXPECT_EQ(writes[k].bytes[2], 0x0B + k);
        EXPECT_EQ(writes[k].bytes[3], ExpectedValues()[k]) << k;
        // Equal times prove that no pause lies between the writes.
        EXPECT_EQ(writes[k].time, writes[0].time);
    }
    // Row 2 shows register 0x0B and row 12 shows 0x15, so row 11 below is 0x14.
    for (int row = 2; row < 13; ++row) {
        EXPECT_EQ(dialog->CellText(kRegisterList, row, 3), kCheckOkText) << row;
    }
    EXPECT_EQ(dialog->CellText(kRegisterList, 11, 2), "0xEC");
    EXPECT_EQ(dialog->CellText(kRegisterList, 0, 3), "") << "rows 0 and 1 are not checked";
    EXPECT_EQ(module.Register(0x0B), 0x05);
}

TEST_F(RegwrightWriteTest, EepromWritesTheCellsPacedThenResetsAndChecks) {
    ChooseTarget(1);
    dialog->TriggerCommand(kWriteButton);

    const auto writes = Writes();
    // One write to 0x0A, eleven cells, and one more write to 0x0A for the reset.
    ASSERT_EQ(writes.size(), 13u);
    EXPECT_EQ(writes[0].bytes[2], 0x0A);
    EXPECT_EQ(writes[0].bytes[3], 0x10);
    for (std::size_t k = 0; k < 11; ++k) {
        const auto& cell = writes[k + 1];
        EXPECT_EQ(cell.bytes[2], 0x2B + k);
        EXPECT_EQ(cell.bytes[3], ExpectedValues()[k]);
        // The first cell follows after 50 ms, the last after 11 * 50 = 550 ms.
        EXPECT_EQ(cell.time - writes[0].time, milliseconds(50) * (k + 1)) << k;
        EXPECT_EQ(module.EepromCell(static_cast<std::uint8_t>(0x2B + k)), ExpectedValues()[k]);
    }
    EXPECT_EQ(writes[12].bytes[2], 0x0A);
    EXPECT_EQ(writes[12].bytes[3], 0x02);
    EXPECT_EQ(writes[12].time - writes[11].time, milliseconds(50));

    // The check reads the working registers, reloaded from the EEPROM by the reset.
    const auto wire = host.Wire();
    // The strict comparison skips the reset's own record and finds the next request the window
    // sends.
    const auto firstCheck = std::find_if(wire.begin(), wire.end(), [&](const auto& record) {
        return record.time > writes[12].time && record.direction == sim::WireDirection::Out;
    });
    ASSERT_NE(firstCheck, wire.end());
    EXPECT_EQ(firstCheck->time - writes[12].time, milliseconds(100 + 2000));
    // 0x8B is a read of 0x0B, a working register and not its cell 0x2B, so the check sees what the
    // reset reloaded.
    EXPECT_EQ(firstCheck->bytes[2], 0x8B);
    for (int row = 2; row < 13; ++row) {
        EXPECT_EQ(dialog->CellText(kRegisterList, row, 3), kCheckOkText) << row;
    }
}

TEST_F(RegwrightWriteTest, ARegisterThatReadsBackDifferentlyIsAFault) {
    module.SetRegister(0x0E, 0x33);
    // The write of 0x80 does not take hold, and the check reads 0x33 back. The neighbouring rows
    // show that the fault stays with its own register.
    module.SetRegisterStuck(0x0E, true);
    dialog->TriggerCommand(kWriteButton);
    EXPECT_EQ(dialog->CellText(kRegisterList, 5, 2), "0x33");
    EXPECT_EQ(dialog->CellText(kRegisterList, 5, 3), kCheckFaultText);
    EXPECT_EQ(dialog->CellText(kRegisterList, 4, 3), kCheckOkText);
    EXPECT_EQ(dialog->CellText(kRegisterList, 6, 3), kCheckOkText);
}

TEST_F(RegwrightWriteTest, StatusTurnsOrangeWhileWritingAndGreenAtTheEnd) {
    std::vector<std::pair<QString, QColor>> seen;
    // Samples the status at every sleep. A pause too many, or a status set after its pause, would
    // change the list.
    clock.SetSleepObserver([&] {
        seen.emplace_back(dialog->Text(kStatusText), dialog->TextColor(kStatusText));
    });
    dialog->TriggerCommand(kWriteButton);
    clock.SetSleepObserver(nullptr);

    const std::vector<std::pair<QString, QColor>> expected{{kWritingText, kWritingColour},
                                                           {kWriteCompleteText, kWritingColour},
                                                           {kCheckingText, kWritingColour},
                                                           {kCheckFinishedText, kReadyColour}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(dialog->Text(kStatusText), kDeviceFoundText);
    EXPECT_EQ(dialog->TextColor(kStatusText), kReadyColour);
    EXPECT_TRUE(dialog->IsEnabled(kReadButton));
}

TEST_F(RegwrightWriteTest, AnEmptyHexFieldStopsTheWriteWithNothingWritten) {
    dialog->SetText(kHgDurEdit, "");
    dialog->TriggerCommand(kWriteButton);

    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text,
              QString::fromStdString(std::make_error_code(std::errc::invalid_argument).message()));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(dialog->Text(kStatusText), kDeviceFoundText);
    // Stopping early must also end the busy state, or the buttons would stay disabled.
    EXPECT_EQ(dialog->status(), CRegwrightDlg::kReady);
    EXPECT_TRUE(dialog->IsEnabled(kReadButton));
}

TEST_F(RegwrightWriteTest, AWriteBeforeAnyReadStillShowsTheCheck) {
    // Puts the list in the state before any read; the check has to create the 13 rows itself or it
    // would have nowhere to show its results.
    dialog->DeleteAllRows(kRegisterList);
    dialog->TriggerCommand(kWriteButton);
    ASSERT_EQ(dialog->RowCount(kRegisterList), 13);
    EXPECT_EQ(dialog->CellText(kRegisterList, 2, 1), "0x0B");
    EXPECT_EQ(dialog->CellText(kRegisterList, 2, 3), kCheckOkText);
}

}  // namespace
}  // namespace tiltrix::regwright
