// "Manual Gain": the gain dialog driven by its controls, and what reaches the module.
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <system_error>

#include "calibration/calibration_texts.h"
#include "calibration/gain_setting.h"
#include "calibration/tests/calibration_fixture.h"
#include "regmodel/hex_byte.h"

namespace tiltrix::calibration {
namespace {

// Only the first two characters count, and one that is no upper-case hex digit counts as 0: "G5"
// gives 0x05, "3f" gives 0x30. A missing second character is 0 too. The low bytes of U+0133 and
// U+0146 are the codes of '3' and 'F', so a rule that cut characters to eight bits would give 0x3F
// there.
TEST(GainTextTest, TwoCharactersByTheHexRuleEachCountingAsAWholeCharacter) {
    struct Case {
        std::u16string text;
        std::uint8_t gain;
    };
    for (const Case& c : {Case{u"3F", 0x3F},
                          {u"24", 0x24},
                          {u"3", 0x30},
                          {u"G5", 0x05},
                          {u"3F1", 0x3F},
                          {u"3f", 0x30},
                          {u"\u0133\u0146", 0x00},
                          {u"2\u0141", 0x20}}) {
        EXPECT_EQ(ParseGainText(c.text), c.gain);
    }
    // The suite's rule itself looks at the low eight bits only: U+0141 passes for 'A' there.
    EXPECT_EQ(ParseHexByte(u"2\u0141"), 0x2A);
    EXPECT_THROW(ParseGainText(u""), std::system_error);
}

class CalibrationGainTest : public CalibrationTest {
protected:
    // The registers become 0x5F, 0xA0 and 0xE1, different in gain and in offset bits, so a write
    // that lost offset bits or hit the wrong axis shows. They are set before Start, and the
    // traffic is cleared after it so that transcripts begin at the command.
    void SetUp() override {
        module_.SetRegister(0x16, 0x40 | 0x1F);  // offset low bits 01 beside each gain
        module_.SetRegister(0x17, 0x80 | 0x20);
        module_.SetRegister(0x18, 0xC0 | 0x21);
        Start();
        ClearTraffic();
    }
    QLineEdit& Edit(int id) const {
        return *qobject_cast<QLineEdit*>(dialog->gainDialog().Control(id));
    }
    // Opens the gain dialog and, once it shows, lets `user` act in it.
    void ManualGain(std::function<void(CGainDlg&)> user) {
        // Queued before the command is triggered, because the command returns only once the dialog
        // has ended; the shot runs from the dialog's event loop.
        QTimer::singleShot(0, &dialog->gainDialog(), [this, user] {
            CGainDlg& gains = dialog->gainDialog();
            shown_ = {gains.Text(kGainXEdit), gains.Text(kGainYEdit), gains.Text(kGainZEdit)};
            user(gains);
            // Ends a dialog that the test's actions left open; otherwise the command would not
            // return.
            if (gains.isVisible()) gains.TriggerCommand(ui::kIdCancel);
        });
        dialog->TriggerCommand(kManualGainCommand);
    }
    // EEPROM writing is enabled and the three gain registers are read before any edit, so this
    // part appears even when no gain changes.
    static std::vector<std::string> Opening() {
        return {Write(0x0A, 0x10), Read(0x16), Read(0x17), Read(0x18)};
    }

    sim::SimulatedModule module_ = AddQuietModule();
    QStringList shown_;
};

TEST_F(CalibrationGainTest, TheGainDialogHasADialogsFrame) {
    const CGainDlg& gains = dialog->gainDialog();
    EXPECT_EQ(gains.windowType(), Qt::Dialog);
    const Qt::WindowFlags flags = gains.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "no frame's default boxes";
}

// Register 0x17 is read again for its offset bits: 0xA0 keeps 0x80, and with the gain 0x24 that
// makes 0xA4. X and Z, unchanged in their edits, cause no exchange.
TEST_F(CalibrationGainTest, SetGainImageWritesOnlyTheChangedGainKeepingTheOffsetBits) {
    ManualGain([](CGainDlg& gains) {
        gains.SetText(kGainYEdit, "24");
        gains.TriggerCommand(kSetGainImageButton);
    });
    EXPECT_EQ(shown_, (QStringList{"1F", "20", "21"}));
    EXPECT_EQ(Traffic(), Join({Opening(), {Read(0x17), Write(0x17, 0xA4), Write(0x0A, 0x00)}}));
    EXPECT_EQ(module_.Register(0x16), 0x5F);
    EXPECT_EQ(module_.Register(0x17), 0xA4);
    EXPECT_EQ(module_.Register(0x18), 0xE1);
    EXPECT_EQ(dialog->TextColor(kFamilyText), kNoDeviceColour) << "drawn red after the command";
    EXPECT_EQ(dialog->gainDialog().m_bEeprom, 0);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(CalibrationGainTest, SetGainEepromWritesTheCellWithTheWorkingRegistersOffsetBits) {
    // An axis's cell lies 0x20 above its register. Cleared here, it has no offset bits of its own,
    // so the 0x80 in 0xA4 can only come from register 0x17.
    module_.SetEepromCell(0x37, 0x00);
    ManualGain([](CGainDlg& gains) {
        gains.SetText(kGainYEdit, "24");
        gains.TriggerCommand(kSetGainEepromButton);
    });
    EXPECT_EQ(Traffic(), Join({Opening(), {Read(0x17), Write(0x37, 0xA4), Write(0x0A, 0x00)}}));
    EXPECT_EQ(module_.EepromCell(0x37), 0xA4);
    EXPECT_EQ(module_.Register(0x17), 0xA0) << "the working register keeps its gain";
    EXPECT_EQ(dialog->gainDialog().m_bEeprom, 0) << "back to the working registers";
}

TEST_F(CalibrationGainTest, TheCloseBoxAndEscapeWriteNoGain) {
    for (const bool escape : {false, true}) {
        ClearTraffic();
        ManualGain([escape](CGainDlg& gains) {
            gains.SetText(kGainXEdit, "30");
            if (escape) {
                QTest::keyClick(gains.Control(kGainXEdit), Qt::Key_Escape);
            } else {
                gains.close();
            }
        });
        EXPECT_EQ(Traffic(), Join({Opening(), {Write(0x0A, 0x00)}})) << "escape " << escape;
        EXPECT_EQ(module_.Register(0x16), 0x5F);
    }
}

// Return in an edit acts on the working register: 0xE1 keeps its offset bits 0xC0, and with 0x30
// becomes 0xF0.
TEST_F(CalibrationGainTest, EnterTakesTheEditsForTheWorkingRegisters) {
    ManualGain([](CGainDlg& gains) {
        gains.show();
        gains.SetText(kGainZEdit, "3");
        QTest::keyClick(gains.Control(kGainZEdit), Qt::Key_Return);
    });
    EXPECT_EQ(module_.Register(0x18), 0xF0) << "a single 3 reads as 0x30";
}

// The focused button wins over what Return does in an edit: cell 0x37 changes, while register 0x17
// stays at 0xA0.
TEST_F(CalibrationGainTest, EnterOnAFocusedButtonPressesThatButton) {
    ManualGain([](CGainDlg& gains) {
        gains.show();
        gains.SetText(kGainYEdit, "24");
        gains.Control(kSetGainEepromButton)->setFocus();
        QTest::keyClick(gains.Control(kSetGainEepromButton), Qt::Key_Return);
    });
    EXPECT_EQ(module_.EepromCell(0x37), 0xA4);
    EXPECT_EQ(module_.Register(0x17), 0xA0);
}

// The upper case matters to the value: a lower-case a would count as the digit 0 and give the gain
// 0x20. Here 0x2A joins the offset bits 0x40 as 0x6A.
TEST_F(CalibrationGainTest, TypedLettersBecomeUpperCase) {
    ManualGain([this](CGainDlg& gains) {
        Edit(kGainXEdit).clear();
        QTest::keyClicks(gains.Control(kGainXEdit), "2a");
        EXPECT_EQ(gains.Text(kGainXEdit), "2A");
        gains.TriggerCommand(kSetGainImageButton);
    });
    EXPECT_EQ(module_.Register(0x16), 0x6A);
}

// The single 5 reads as 0x50, which would spill into the offset bits. X holds a valid 0x10 and is
// not written either, so the edits are checked before the first write.
TEST_F(CalibrationGainTest, AGainAboveThreeFIsRefusedAndNothingWritten) {
    ManualGain([](CGainDlg& gains) {
        gains.SetText(kGainXEdit, "10");
        gains.SetText(kGainYEdit, "5");
        gains.TriggerCommand(kSetGainEepromButton);
    });
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kGainTooLargeText.arg("Y").arg("50"));
    EXPECT_EQ(Traffic(), Join({Opening(), {Write(0x0A, 0x00)}}));
    EXPECT_EQ(module_.Register(0x16), 0x5F);
    EXPECT_EQ(module_.EepromCell(0x37), 0x20);
}

// The failure comes from parsing X, before the valid Y can be written. The closing 0x0A = 0x00 is
// still sent, and the EEPROM choice is reset although the command did not finish.
TEST_F(CalibrationGainTest, AnEmptyFieldStopsTheCommandButDisablesTheEepromWrites) {
    ManualGain([](CGainDlg& gains) {
        gains.SetText(kGainXEdit, "");
        gains.SetText(kGainYEdit, "24");
        gains.TriggerCommand(kSetGainEepromButton);
    });
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text,
              QString::fromStdString(std::make_error_code(std::errc::invalid_argument).message()));
    EXPECT_EQ(Traffic(), Join({Opening(), {Write(0x0A, 0x00)}}));
    EXPECT_EQ(module_.Register(0x0A), 0x00);
    EXPECT_EQ(dialog->TextColor(kFamilyText), kDeviceOkColour);
    EXPECT_EQ(dialog->gainDialog().m_bEeprom, 0) << "the next Enter must not write the EEPROM";
}

TEST_F(CalibrationGainTest, TheCommandIsGreyedWhileNoModuleIsHeld) {
    EXPECT_TRUE(dialog->IsMenuItemEnabled(kManualGainCommand));
    module_.Unplug();
    DeliverNotices();
    EXPECT_FALSE(dialog->IsMenuItemEnabled(kManualGainCommand));
    ClearTraffic();
    // The command is triggered directly, past the greyed menu item, and must still do nothing.
    dialog->TriggerCommand(kManualGainCommand);
    EXPECT_TRUE(Traffic().empty());
    EXPECT_TRUE(prompts.messages().empty());
}

// Pulled while the dialog is open: the first exchange fails, nothing follows, one message.
TEST_F(CalibrationGainTest, AModulePulledWhileTheDialogIsOpenGetsOneMessage) {
    ManualGain([this](CGainDlg& gains) {
        gains.SetText(kGainYEdit, "24");
        module_.Unplug();
        gains.TriggerCommand(kSetGainEepromButton);
    });
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kGainSilentText);
    // With the module gone, not even the closing 0x0A = 0x00 reaches the wire.
    EXPECT_EQ(Traffic(), Opening());
    EXPECT_EQ(module_.EepromCell(0x37), 0x20);
}

TEST_F(CalibrationGainTest, ASilentModuleIsToldBeforeTheDialogOpens) {
    module_.SetAnswerMode(sim::AnswerMode::NoAnswer);
    ManualGain([](CGainDlg&) { ADD_FAILURE() << "the dialog opened without gains"; });
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kGainSilentText);
    // The write and the end report each cost one limit of 300 ms. The last write has no wait after
    // it: it is sent without staying for an answer.
    EXPECT_EQ(Traffic(), (std::vector<std::string>{Write(0x0A, 0x10) + " unanswered", Wait(300),
                                                   "END unanswered", Wait(300),
                                                   Write(0x0A, 0x00) + " unanswered"}));
}

// Too late to be taken, but done: the EEPROM is not left write-enabled.
TEST_F(CalibrationGainTest, ASlowModuleIsNotLeftWithItsEepromWriteEnabled) {
    // 450 ms is beyond the 300 ms limit, so each answer comes after its request was given up.
    module_.SetAnswerMode(sim::AnswerMode::Delayed, std::chrono::milliseconds(450));
    ManualGain([](CGainDlg&) { ADD_FAILURE() << "the dialog opened without gains"; });
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(module_.Register(0x0A), 0x00);
}

}  // namespace
}  // namespace tiltrix::calibration
