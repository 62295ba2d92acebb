// "Zero" through the window: the warning, the three axes, what the module keeps, and every
// way it can go wrong.
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

#include "calibration/calibration_texts.h"
#include "calibration/offset_adjustment.h"
#include "calibration/tests/calibration_fixture.h"
#include "calibration/tests/fault_before_report.h"
#include "platform/ui/testing/clipped_texts.h"

namespace tiltrix::calibration {
namespace {

// Counts the paint events any widget gets.
class PaintCounter : public QObject {
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return QObject::eventFilter(watched, event);
    }
};

class CalibrationZeroTest : public CalibrationTest {
protected:
    void StartWithBiasedModule() {
        module_.SetGravity({0, 0, 1});
        module_.SetBias({-0.09, 0.13, 0.07});  // about -23, 33 and 18 counts off
        Start();
        ClearTraffic();
        prompts.Clear();
    }
    void ExpectOneMessage(const QString& text) const {
        ASSERT_EQ(prompts.messages().size(), 2u) << "the warning, then one message";
        EXPECT_EQ(prompts.messages()[1].text, text);
    }

    sim::SimulatedModule module_ = AddQuietModule();
};

TEST_F(CalibrationZeroTest, ZeroBringsAFlatModuleToZeroZeroOneGAndStoresTheOffsets) {
    StartWithBiasedModule();
    dialog->TriggerCommand(kZeroButton);

    ASSERT_EQ(prompts.messages().size(), 1u) << "only the warning";
    EXPECT_EQ(prompts.messages()[0].text, kWarningText);
    EXPECT_EQ(prompts.messages()[0].caption, kWarningCaption);
    EXPECT_EQ(prompts.messages()[0].buttons, ui::MessageButtons::OkCancel);
    EXPECT_EQ(prompts.messages()[0].icon, ui::MessageIcon::Question);

    const sim::AxisCounts counts = module_.Counts();
    EXPECT_TRUE(OnTarget(counts.x, 0)) << counts.x;
    EXPECT_TRUE(OnTarget(counts.y, 0)) << counts.y;
    EXPECT_TRUE(OnTarget(counts.z, 256)) << counts.z;
    EXPECT_EQ(AccTexts(), (QStringList{QString::number(counts.x), QString::number(counts.y),
                                       QString::number(counts.z)}));
    EXPECT_EQ(CalibrationCells(module_), CalibrationRegisters(module_));
    EXPECT_EQ(module_.Register(0x0A), 0x00) << "EEPROM write-disabled at the end";
    EXPECT_TRUE(TimerRunning());

    // The offsets are in the EEPROM: a module plugged in again loads them.
    const auto adjusted = CalibrationRegisters(module_);
    module_.Unplug();
    module_.Plug();
    EXPECT_EQ(CalibrationRegisters(module_), adjusted);
    module_.SetRegister(0x14, kCalibrationRangeBandwidth);
    EXPECT_TRUE(OnTarget(module_.Counts().z, 256));
}

TEST_F(CalibrationZeroTest, TheAxesRunInTurnEachFollowedByAReadingThenTheList) {
    StartWithBiasedModule();
    dialog->TriggerCommand(kZeroButton);
    const auto traffic = Traffic();
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.front(), Write(0x0A, 0x10));
    EXPECT_EQ(traffic.back(), Write(0x0A, 0x00));
    // Where each axis's EEPROM copy ends, a reading of the acceleration follows.
    std::vector<std::string> afterCopies;
    for (std::size_t i = 0; i + 1 < traffic.size(); ++i) {
        if (traffic[i] == Wait(200)) afterCopies.push_back(traffic[i + 1]);
    }
    EXPECT_EQ(afterCopies, (std::vector<std::string>{"flush", "flush", "flush"}));
    // The list's own write disable, then the adjustment's.
    const std::vector<std::string> listReading{
        Write(0x0A, 0x10), Read(0x16), Read(0x1A),        Read(0x17),       Read(0x1B),
        Read(0x18),        Read(0x1C), Write(0x0A, 0x00), Write(0x0A, 0x00)};
    ASSERT_GE(traffic.size(), listReading.size());
    EXPECT_EQ(std::vector<std::string>(
                  traffic.end() - static_cast<std::ptrdiff_t>(listReading.size()), traffic.end()),
              listReading);
}

// 23 counts above: the one correction of two steps leaves 7, and a second pass of the axis
// takes that away within the same "Zero".
TEST_F(CalibrationZeroTest, AnAxisLeftOffTargetByTheSingleCorrectionIsAdjustedAgain) {
    StartWithBiasedModule();
    module_.SetBias({0.09, 0, 0});
    dialog->TriggerCommand(kZeroButton);
    EXPECT_EQ(prompts.messages().size(), 1u) << "only the warning";
    EXPECT_EQ(module_.Counts().x, -1);
    const auto traffic = Traffic();
    // Offset -2 after the first pass, -3 after the second: 0x3FD, low bits 01 beside gain 0x20.
    EXPECT_EQ(module_.EepromCell(0x36), 0x60);
    EXPECT_EQ(module_.EepromCell(0x3A), 0xFF);
    // Two passes of X, each with its own EEPROM copy, then one each of Y and Z.
    EXPECT_EQ(std::count(traffic.begin(), traffic.end(), Wait(200)), 4);
    EXPECT_EQ(CalibrationCells(module_), CalibrationRegisters(module_));
}

// Offset writes to X are lost: every pass corrects once from 23 above and nothing moves.
TEST_F(CalibrationZeroTest, AnAxisStillOffTargetAfterItsPassesIsNamed) {
    StartWithBiasedModule();
    module_.SetBias({0.09, 0, 0});
    module_.SetRegisterStuck(0x16, true);
    module_.SetRegisterStuck(0x1A, true);
    dialog->TriggerCommand(kZeroButton);
    ExpectOneMessage(kOffTargetText.arg("X"));
    const auto traffic = Traffic();
    EXPECT_EQ(std::count(traffic.begin(), traffic.end(), Wait(200)), 3 + 2);
    EXPECT_EQ(module_.Register(0x0A), 0x00);
}

// No event is handled while "Zero" runs, so the window must paint itself: at once after the
// warning, and with the axis being adjusted named; the busy cursor lasts as long.
TEST_F(CalibrationZeroTest, TheWindowIsRepaintedBusyAndNamesTheAxisWhileZeroRuns) {
    module_.SetGravity({0, 0, 1});
    module_.SetBias({-0.09, 0.13, 0.07});
    FaultBeforeReportHost watchedHost{host};
    ui::DialogServices watched{watchedHost, clock, prompts, timers};
    dialog = std::make_unique<CCalibrationDlg>(watched);
    dialog->OnInitDialog();
    dialog->show();
    DeliverNotices();  // the window is on screen
    PaintCounter paints;
    int paintsAtFirstReport = -1;
    QStringList headings;
    bool busyThroughout = true;
    QStringList clipped;
    watchedHost.Arm([&](int report) {
        clipped.append(ui::ClippedTexts(*dialog));
        if (report == 0) paintsAtFirstReport = paints.count;
        const QString heading = dialog->Text(kAccValueLabel);
        if (headings.isEmpty() || headings.back() != heading) headings.append(heading);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyThroughout = busyThroughout && cursor && cursor->shape() == Qt::WaitCursor;
    });
    dialog->TriggerCommand(kZeroButton);
    watchedHost.Arm({});

    EXPECT_GT(paintsAtFirstReport, 0) << "painted between the warning and the first exchange";
    EXPECT_EQ(headings, (QStringList{kAccValueLabelText, kZeroingAxisFormat.arg('X'),
                                     kZeroingAxisFormat.arg('Y'), kZeroingAxisFormat.arg('Z')}));
    EXPECT_TRUE(busyThroughout);
    clipped.removeDuplicates();
    EXPECT_EQ(clipped, QStringList()) << "the axis named fits its place";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialog->Text(kAccValueLabel), kAccValueLabelText);
    dialog.reset();  // before the services it was given
}

TEST_F(CalibrationZeroTest, CancelTouchesNothingAndTheDisplayResumes) {
    StartWithBiasedModule();
    const auto registers = CalibrationRegisters(module_);
    prompts.QueueAnswer(ui::PromptAnswer::Cancel);
    dialog->TriggerCommand(kZeroButton);
    EXPECT_TRUE(Traffic().empty());
    EXPECT_EQ(CalibrationRegisters(module_), registers);
    ASSERT_TRUE(TimerRunning());
    EXPECT_EQ(timers.Period(TimerOwner(), kAccTimerId), kAccPeriod);
}

TEST_F(CalibrationZeroTest, ZeroWithoutAModuleSaysSoAndTouchesNothing) {
    module_.Unplug();
    Start();
    dialog->TriggerCommand(kZeroButton);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kZeroWithoutModuleText);
    EXPECT_TRUE(Traffic().empty());
    EXPECT_FALSE(TimerRunning());
}

TEST_F(CalibrationZeroTest, AnAxisThatDoesNotSettleIsNamedAndKeepsItsCells) {
    StartWithBiasedModule();
    module_.SetBias({0, -0.13, 0.07});
    module_.SetRegisterStuck(0x1B, true);  // Y's offset never moves
    const auto cells = CalibrationCells(module_);
    dialog->TriggerCommand(kZeroButton);
    ExpectOneMessage(kNotSettledText.arg("Y").arg(kMaxMeasurements));
    const auto after = CalibrationCells(module_);
    EXPECT_EQ(after[2], cells[2]);
    EXPECT_EQ(after[3], cells[3]);
    EXPECT_TRUE(OnTarget(module_.Counts().z, 256)) << "Z is adjusted all the same";
    EXPECT_EQ(module_.Register(0x0A), 0x00);
}

// X's first pass corrects it once from 23 above and stores it; then its registers stop
// taking writes, so the re-check never settles. The message must not deny what was stored.
TEST_F(CalibrationZeroTest, ARecheckThatDoesNotSettleSaysTheFirstPassWasStored) {
    StartWithBiasedModule();
    module_.SetBias({0.09, 0, 0});
    const auto cellsBefore = CalibrationCells(module_);
    bool copied = false;
    clock.SetSleepObserver([&] {
        if (!copied && module_.EepromCell(0x3A) != cellsBefore[1]) {
            copied = true;
            module_.SetRegisterStuck(0x16, true);
            module_.SetRegisterStuck(0x1A, true);
        }
    });
    dialog->TriggerCommand(kZeroButton);
    clock.SetSleepObserver({});
    ExpectOneMessage(kRecheckNotSettledText.arg("X").arg(kMaxMeasurements));
    const auto cells = CalibrationCells(module_);
    EXPECT_NE(cells[1], cellsBefore[1]) << "the first pass stored X";
    EXPECT_EQ(cells, CalibrationRegisters(module_)) << "X keeps what was stored";
}

// The module fails at each wait of "Zero" in turn: within an answer time limit the window
// is back, with one message, its timer running, and the EEPROM holding only values read.
TEST_F(CalibrationZeroTest, AModuleFailingAtAnyStepStopsTheAdjustmentWithOneMessage) {
    StartWithBiasedModule();
    const auto factoryCells = CalibrationCells(module_);
    for (int failingWait = 0;; ++failingWait) {
        SCOPED_TRACE(testing::Message() << "pulled at wait " << failingWait);
        // The same module each time, plugged in again with its factory offsets.
        dialog.reset();
        for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
            module_.SetEepromCell(
                static_cast<std::uint8_t>(kAxisTable[axis].gainOffsetRegister + 0x20),
                factoryCells[2 * axis]);
            module_.SetEepromCell(
                static_cast<std::uint8_t>(kAxisTable[axis].offsetHighRegister + 0x20),
                factoryCells[2 * axis + 1]);
        }
        module_.Plug();
        Start();
        prompts.Clear();
        int waits = 0;
        clock.SetSleepObserver([&] {
            if (waits++ == failingWait) module_.Unplug();
        });
        dialog->TriggerCommand(kZeroButton);
        clock.SetSleepObserver({});
        if (waits <= failingWait) break;

        ExpectOneMessage(kModuleSilentText);
        EXPECT_TRUE(TimerRunning());
        const auto cells = CalibrationCells(module_);
        const auto registers = CalibrationRegisters(module_);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(cells[i] == factoryCells[i] || cells[i] == registers[i]) << "cell " << i;
        }
        module_.Unplug();
    }
}

TEST_F(CalibrationZeroTest, ASilentModuleEndsTheAdjustmentAtItsFirstUnansweredWrite) {
    StartWithBiasedModule();
    module_.SetAnswerMode(sim::AnswerMode::NoAnswer);
    dialog->TriggerCommand(kZeroButton);
    ExpectOneMessage(kModuleSilentText);
    // The 0x0A = 0x00 is tried all the same, after a marked end report that would have
    // told its answer from the one never given.
    EXPECT_EQ(Traffic(), (std::vector<std::string>{Write(0x0A, 0x10) + " unanswered", Wait(300),
                                                   "END unanswered", Wait(300),
                                                   Write(0x0A, 0x00) + " unanswered"}));
}

// Its answers come too late to be taken, but it does what it is told: the EEPROM must not
// be left write-enabled because the answer to 0x10 was missed.
TEST_F(CalibrationZeroTest, ASlowModuleIsNotLeftWithItsEepromWriteEnabled) {
    StartWithBiasedModule();
    module_.SetAnswerMode(sim::AnswerMode::Delayed, std::chrono::milliseconds(450));
    dialog->TriggerCommand(kZeroButton);
    ExpectOneMessage(kModuleSilentText);
    EXPECT_EQ(module_.Register(0x0A), 0x00);
}

}  // namespace
}  // namespace tiltrix::calibration
