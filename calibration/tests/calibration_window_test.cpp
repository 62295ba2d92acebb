// The window: what it shows of a module, its colours, the acceleration ticks, device
// changes and the end.
#include <QColor>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include "calibration/calibration_texts.h"
#include "calibration/tests/calibration_fixture.h"
#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/screenshot.h"

namespace tiltrix::calibration {
namespace {

// Register 0x14 holds this until the window sets it to 0xC1, and it is the value the closing tests
// expect back.
constexpr std::uint8_t kFactoryRangeBandwidth = 0xA6;  // the simulated module's own setting

class CalibrationWindowTest : public CalibrationTest {
protected:
    // Leaves out the acceleration texts, because they differ between the callers: -1 before a tick
    // has run, the no-reading text after one.
    void ExpectNoModuleShown() const {
        EXPECT_EQ(dialog->Text(kFamilyText), kNoDeviceText);
        EXPECT_EQ(dialog->Text(kSerialText), kNoSerialText);
        EXPECT_EQ(dialog->TextColor(kFamilyText), kNoDeviceColour);
        EXPECT_EQ(dialog->RowCount(kOffsetList), 0);
        EXPECT_FALSE(dialog->IsMenuItemEnabled(kManualGainCommand));
    }
    // For each axis the register with the gain and the two low offset bits comes first, then the
    // one with the high eight bits. The list reading brings its own write enable and disable.
    static std::vector<std::string> OffsetListReading() {
        return {Write(0x0A, 0x10), Read(0x16), Read(0x1A), Read(0x17),
                Read(0x1B),        Read(0x18), Read(0x1C), Write(0x0A, 0x00)};
    }
    // The flush empties the queue first, so an old answer cannot be taken for one of the six
    // reads.
    static std::vector<std::string> AccReading() {
        return {"flush", Read(0x02), Read(0x03), Read(0x04), Read(0x05), Read(0x06), Read(0x07)};
    }
};

// Not even a flush goes out without a module, and the timer has not been started.
TEST_F(CalibrationWindowTest, WithoutAModuleTheWindowWaitsAndTouchesNothing) {
    Start();
    EXPECT_EQ(dialog->windowTitle(), kCaption);
    ExpectNoModuleShown();
    EXPECT_EQ(AccTexts(), (QStringList{"-1", "-1", "-1"}));
    EXPECT_FALSE(TimerRunning());
    EXPECT_TRUE(Traffic().empty());
}

TEST_F(CalibrationWindowTest, AModuleIsSetToTwoGAndItsOffsetsShown) {
    // The registers are set before Start, which reads them once for the list. X joins 0xFF and the
    // low bits 11 into 0x3FF, Y joins 0x40 and 00 into 0x100. The list shows the raw ten bits
    // unsigned, so X's -1 appears as 1023.
    sim::SimulatedModule module = AddQuietModule(u"TX42");
    module.SetRegister(0x16, 0xE0);  // X offset -1: low bits 11
    module.SetRegister(0x1A, 0xFF);
    module.SetRegister(0x1B, 0x40);  // Y offset 0x100
    Start();
    EXPECT_EQ(dialog->Text(kFamilyText), "Tiltrix");
    EXPECT_EQ(dialog->Text(kSerialText), "SN: TX42");
    EXPECT_EQ(dialog->TextColor(kFamilyText), kDeviceOkColour);
    EXPECT_TRUE(dialog->IsMenuItemEnabled(kManualGainCommand));
    // The session begins from an empty queue, then the module is set up.
    EXPECT_EQ(Traffic(),
              Join({{"flush", Read(0x14), Write(0x14, 0xC1), Wait(50)}, OffsetListReading()}));
    EXPECT_EQ(module.Register(0x14), 0xC1);
    EXPECT_EQ(OffsetRows(),
              (std::vector<QStringList>{
                  {"X", "0x3FF", "1023"}, {"Y", "0x100", "256"}, {"Z", "0x000", "0"}}));
    // The timer must already run after the set-up, since the ticks are what replace the starting
    // -1 readings.
    ASSERT_TRUE(TimerRunning());
    EXPECT_EQ(timers.Period(TimerOwner(), kAccTimerId), kAccPeriod);
}

// Beside the test program, for a person to look at beside the window's table.
TEST_F(CalibrationWindowTest, ScreenshotAndTextsThatFit) {
    AddQuietModule(u"TX000042");
    Start();
    dialog->show();
    // One tick puts real readings in place of the starting -1, so the picture and the check for
    // clipped texts see what a user would see.
    ASSERT_TRUE(timers.Fire(TimerOwner(), kAccTimerId));
    EXPECT_TRUE(ui::SaveScreenshot(
        *dialog, QCoreApplication::applicationDirPath() + "/calibration_main.png"));
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());
}

// At any scale (the tests run again with QT_SCALE_FACTOR=2): the three rows in full, and no
// scroll bar that would take their room.
TEST_F(CalibrationWindowTest, TheOffsetListShowsItsThreeRowsWithoutAScrollBar) {
    AddQuietModule();
    Start();
    dialog->show();
    // Lets the pending layout events run, as the sizes below are measured on the finished layout.
    DeliverNotices();
    auto* list = qobject_cast<QTableWidget*>(dialog->Control(kOffsetList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    const QRect lastRow = list->visualItemRect(list->item(2, kOffsetColumn));
    // QRect::bottom() is the last pixel row inside the rectangle, so a row that just fits ends at
    // the viewport's height minus one.
    EXPECT_LE(lastRow.bottom(), list->viewport()->height() - 1)
        << "row Z ends at " << lastRow.bottom() << " of " << list->viewport()->height();
    int columns = 0;
    // The widths are summed because a table wider than its viewport would need the horizontal
    // scroll bar even if none shows yet.
    for (int column = 0; column < list->columnCount(); ++column) {
        columns += list->columnWidth(column);
    }
    EXPECT_LE(columns, list->viewport()->width());
}

// The family shown follows from the product id; the serial number goes through the same text as a
// Tiltrix's.
TEST_F(CalibrationWindowTest, APointrixIsTakenAndNamed) {
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX7"});
    Start();
    EXPECT_EQ(dialog->Text(kFamilyText), "Pointrix");
    EXPECT_EQ(dialog->Text(kSerialText), "SN: PX7");
}

TEST_F(CalibrationWindowTest, EachTickShowsTheThreeAxesReadLowRegisterFirst) {
    sim::SimulatedModule module = AddQuietModule();
    module.SetGravity({0, 0, 1});
    // One g is 256 counts, so the biases come out as exactly 5 and -3, and gravity alone gives Z
    // 256. The 5 lies just beyond X's limit of 4, which gives one axis out of range beside two
    // within it.
    module.SetBias({5.0 / 256, -3.0 / 256, 0});
    Start();
    ClearTraffic();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Traffic(), AccReading());
    EXPECT_EQ(AccTexts(), (QStringList{"5", "-3", "256"}));
    EXPECT_EQ(dialog->TextColor(kAccXText), kOutOfRangeColour);
    EXPECT_EQ(dialog->TextColor(kAccYText), kInRangeColour);
    EXPECT_EQ(dialog->TextColor(kAccZText), kInRangeColour);
}

// The colour follows from the text alone, so no module is needed. X and Y are in range up to 4
// either way, Z up to 264 either way. Z has no lower bound on its size: 0 and -1 pass as well.
// Text that is no number is out of range.
TEST_F(CalibrationWindowTest, AccelerationColoursHaveTheirBounds) {
    Start();
    struct Case {
        int control;
        const char* text;
        bool inRange;
    };
    for (const Case& c : {Case{kAccXText, "4", true},
                          {kAccXText, "5", false},
                          {kAccXText, "-4", true},
                          {kAccXText, "-5", false},
                          {kAccYText, "4", true},
                          {kAccYText, "-5", false},
                          {kAccZText, "264", true},
                          {kAccZText, "265", false},
                          {kAccZText, "-264", true},
                          {kAccZText, "-265", false},
                          {kAccZText, "0", true},
                          {kAccZText, "-1", true},
                          {kAccXText, "- - -", false}}) {
        dialog->SetText(c.control, c.text);
        EXPECT_EQ(dialog->TextColor(c.control), c.inRange ? kInRangeColour : kOutOfRangeColour)
            << c.control << ' ' << c.text;
    }
}

// A module that stops answering costs a tick one answer time limit, and no number shows.
TEST_F(CalibrationWindowTest, ASilentModuleCostsATickOneTimeLimitAndShowsNoReading) {
    sim::SimulatedModule module = AddQuietModule();
    Start();
    // Silenced only after Start, so the module is already set up and the tick meets a failure in
    // plain reading.
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    ClearTraffic();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Traffic(),
              (std::vector<std::string>{"flush", Read(0x02) + " unanswered", Wait(300)}));
    EXPECT_EQ(AccTexts(), (QStringList{kNoReadingText, kNoReadingText, kNoReadingText}));
    for (int control : {kAccXText, kAccYText, kAccZText}) {
        EXPECT_EQ(dialog->TextColor(control), kOutOfRangeColour) << control;
    }

    // The next tick first gets a marked answer back, so that the one never given cannot
    // pass for its own, and reads.
    module.SetAnswerMode(sim::AnswerMode::Prompt);
    ClearTraffic();
    ASSERT_TRUE(Tick());
    std::vector<std::string> regained = AccReading();
    // The end report stands between the flush and the first read: position 1 of the usual
    // sequence.
    regained.insert(regained.begin() + 1, "END");
    EXPECT_EQ(Traffic(), regained);
    EXPECT_EQ(AccTexts(), (QStringList{"0", "0", "256"})) << "readings resume when it answers";
}

// The notice clears the module's name and the list at once, but the readings keep their old -1
// until the next tick. That tick then shows the no-reading text without touching the bus.
TEST_F(CalibrationWindowTest, APulledModuleIsDroppedAtTheNoticeAndTheTicksShowNoReading) {
    sim::SimulatedModule module = AddQuietModule();
    Start();
    module.Unplug();
    DeliverNotices();
    ExpectNoModuleShown();
    EXPECT_EQ(AccTexts(), (QStringList{"-1", "-1", "-1"}));
    ASSERT_TRUE(TimerRunning()) << "the timer keeps running without a module";
    ClearTraffic();
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(Traffic().empty());
    EXPECT_EQ(AccTexts(), (QStringList{kNoReadingText, kNoReadingText, kNoReadingText}));
}

// Started without a module, the window has no timer yet, so the arrival must start it. The final
// 100 ms wait belongs to an arrival; a module present at the start is set up without it.
TEST_F(CalibrationWindowTest, AModuleArrivingIsTakenWithAPauseBeforeTheTicks) {
    Start();
    sim::SimulatedModule module = AddQuietModule();
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kSerialText), "SN: TX000001");
    // The notice's flush, then the session's.
    EXPECT_EQ(Traffic(), Join({{"flush", "flush", Read(0x14), Write(0x14, 0xC1), Wait(50)},
                               OffsetListReading(),
                               {Wait(100)}}));
    EXPECT_TRUE(TimerRunning());
    EXPECT_TRUE(dialog->IsMenuItemEnabled(kManualGainCommand));
}

// The range goes back before the end report, while the module is still in the special mode.
// Traffic is cleared just before closing, so the two lines are all that closing sends.
TEST_F(CalibrationWindowTest, ClosingPutsTheModulesOwnRangeBackAndEndsTheSpecialMode) {
    sim::SimulatedModule module = AddQuietModule();
    Start();
    dialog->show();
    ClearTraffic();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(TimerRunning());
    EXPECT_EQ(Traffic(), (std::vector<std::string>{Write(0x14, kFactoryRangeBandwidth), "END"}));
    EXPECT_EQ(module.Register(0x14), kFactoryRangeBandwidth);
}

TEST_F(CalibrationWindowTest, ExitDoesTheSameAndEndsAsOk) {
    sim::SimulatedModule module = AddQuietModule();
    // Start is not used here, because DoModal does the setting up itself and returns only when the
    // window ends. The exit is therefore queued first, and the traffic is cleared inside the shot,
    // after the set-up.
    dialog = std::make_unique<CCalibrationDlg>(services);
    QTimer::singleShot(0, dialog.get(), [&] {
        ClearTraffic();
        dialog->TriggerCommand(kExitCommand);
    });
    EXPECT_EQ(dialog->DoModal(), ui::kIdOk);
    EXPECT_EQ(Traffic(), (std::vector<std::string>{Write(0x14, kFactoryRangeBandwidth), "END"}));
    EXPECT_FALSE(TimerRunning());
}

// There is no saved range to write and nobody to send an end report to, so closing must leave the
// wire empty.
TEST_F(CalibrationWindowTest, ClosingWithoutAModuleSendsNothing) {
    Start();
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(Traffic().empty());
}

// Another device's notice finds the same module again, by then at the tool's 0xC1: its own
// setting must still be the one put back.
TEST_F(CalibrationWindowTest, ANoticeAboutAnotherDeviceKeepsTheSavedRange) {
    sim::SimulatedModule module = AddQuietModule(u"TX1");
    Start();
    host.AddModule({.vendorId = 0x1234, .productId = 0x5678, .serial = u"STICK"});
    DeliverNotices();
    dialog->show();
    ClearTraffic();
    dialog->close();
    EXPECT_EQ(Traffic(), (std::vector<std::string>{Write(0x14, kFactoryRangeBandwidth), "END"}));
    EXPECT_EQ(module.Register(0x14), kFactoryRangeBandwidth);
}

TEST_F(CalibrationWindowTest, AnotherModuleInItsPlaceIsAskedAfresh) {
    sim::SimulatedModule first = AddQuietModule(u"TX1");
    Start();
    first.Unplug();
    DeliverNotices();
    sim::SimulatedModule second = AddQuietModule(u"TX2");
    // Set before the notice is handled, so the window reads 0xEB as this module's own range. Had
    // it kept the 0xA6 saved from the first module, closing would write that here.
    second.SetRegister(0x14, 0xEB);
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kSerialText), "SN: TX2");
    dialog->show();
    dialog->close();
    EXPECT_EQ(second.Register(0x14), 0xEB);
}

// The first module pulled, the window moves to the second and says so; the first back, the
// window moves to it again and the second, still attached, gets its own range back.
TEST_F(CalibrationWindowTest, MovingToAnotherModuleShowsItAndGivesTheOtherItsRangeBack) {
    sim::SimulatedModule first = AddQuietModule(u"TX000001");
    sim::SimulatedModule second = AddQuietModule(u"TX000002");
    // Different from the first module's 0xA6, so a mix-up of the two saved ranges would show.
    second.SetRegister(0x14, 0xEB);
    Start();
    EXPECT_EQ(dialog->Text(kSerialText), "SN: TX000001");
    first.Unplug();
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kSerialText), "SN: TX000002");
    EXPECT_EQ(dialog->Text(kFamilyText), "Tiltrix");
    EXPECT_EQ(dialog->TextColor(kFamilyText), kDeviceOkColour);
    EXPECT_EQ(dialog->RowCount(kOffsetList), 3);
    EXPECT_EQ(second.Register(0x14), 0xC1);

    // The first module is preferred again as soon as it is back, although the second still works.
    first.Plug();
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kSerialText), "SN: TX000001");
    EXPECT_EQ(first.Register(0x14), 0xC1);
    EXPECT_EQ(second.Register(0x14), 0xEB) << "the module left keeps nothing of the tool's";
    dialog->show();
    dialog->close();
    EXPECT_EQ(first.Register(0x14), kFactoryRangeBandwidth);
}

// A Pointrix is held like a Tiltrix, so it must be given back like one.
TEST_F(CalibrationWindowTest, APointrixLeftForAnotherModuleGetsItsRangeBack) {
    sim::SimulatedModule first = AddQuietModule(u"TX000001");
    Start();
    first.Unplug();
    DeliverNotices();
    sim::SimulatedModule pointrix =
        host.AddModule({.productId = kPointrixProductId, .serial = u"PX000001"});
    // Like the serial number, the range is in place before the queued notice is handled; the
    // window then saves 0xEB and sets 0xC1.
    pointrix.SetRegister(0x14, 0xEB);
    DeliverNotices();
    ASSERT_EQ(dialog->Text(kFamilyText), "Pointrix");
    EXPECT_EQ(pointrix.Register(0x14), 0xC1);

    first.Plug();
    DeliverNotices();
    EXPECT_EQ(dialog->Text(kSerialText), "SN: TX000001");
    EXPECT_EQ(pointrix.Register(0x14), 0xEB) << "the Pointrix left keeps nothing of the tool's";
}

// Silent when found, the module is set up at the ticks once it answers, without a replug.
TEST_F(CalibrationWindowTest, AModuleSilentAtTheStartIsSetUpOnceItAnswers) {
    sim::SimulatedModule module = AddQuietModule();
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    Start();
    EXPECT_EQ(dialog->RowCount(kOffsetList), 0);
    // The timer must run although the set-up failed, because the ticks are what try it again.
    ASSERT_TRUE(Tick());
    EXPECT_EQ(AccTexts(), (QStringList{kNoReadingText, kNoReadingText, kNoReadingText}));
    module.SetAnswerMode(sim::AnswerMode::Prompt);
    // The first tick's answer is taken for one owed from the silence; the next is whole.
    for (int tick = 0; tick < 2; ++tick) ASSERT_TRUE(Tick());
    EXPECT_EQ(module.Register(0x14), 0xC1);
    EXPECT_EQ(dialog->RowCount(kOffsetList), 3);
    // The late set-up ends like a normal one, with EEPROM writing disabled.
    EXPECT_EQ(module.Register(0x0A), 0x00);
    ClearTraffic();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Traffic(), AccReading()) << "set up once only";
    EXPECT_EQ(AccTexts(), (QStringList{"0", "0", "256"}));
    dialog->show();
    dialog->close();
    // The range read late, at a tick, is saved like one read at the start and goes back on
    // closing.
    EXPECT_EQ(module.Register(0x14), kFactoryRangeBandwidth);
}

// A module that did not answer for its range has nothing to get back, and gets nothing.
TEST_F(CalibrationWindowTest, ARangeThatWasNeverReadIsNeverWrittenBack) {
    sim::SimulatedModule module = AddQuietModule();
    module.SetAnswerMode(sim::AnswerMode::NoAnswer);
    Start();
    // The set-up stops at the unanswered read of 0x14: 0xC1 is not written, since the old value
    // could not be restored afterwards.
    EXPECT_EQ(Traffic(),
              (std::vector<std::string>{"flush", Read(0x14) + " unanswered", Wait(300)}));
    EXPECT_EQ(module.Register(0x14), kFactoryRangeBandwidth);
    // The module answers again before the window closes, so a mistaken write to 0x14 would reach
    // it and appear in the transcript.
    module.SetAnswerMode(sim::AnswerMode::Prompt);
    dialog->show();
    ClearTraffic();
    dialog->close();
    EXPECT_EQ(Traffic(), (std::vector<std::string>{"END", "END"}))
        << "a marked end report gets the handle back in step, then the end report goes out";
}

}  // namespace
}  // namespace tiltrix::calibration
