/*
 * Drives the analyser dialog through its own controls against modules attached to a test host,
 * then checks control states, the chosen module, the caption and the sampled history. A typical
 * test attaches modules, opens the dialog, chooses and starts, and moves the sampling on with
 * Ticks. Plugging and unplugging reach the window through Deliver, so a test can place a notice
 * before or after a Start or a tick. A chart point is the average of a group of readings divided
 * by the factor, with the newest point at the end of the history. At the opening settings, one
 * reading per point and factor 4, a count of 40 becomes 10.
 */
#include <QCursor>
#include <QPaintEvent>

#include "analyser/analyser_texts.h"
#include "analyser/chart_view.h"
#include "analyser/tests/analyser_fixture.h"
#include "platform/ui/testing/clipped_texts.h"
#include "platform/ui/testing/screenshot.h"
#include "sampling/sample_history.h"

namespace tiltrix::analyser {
namespace {

// The modules are attached in reverse order, so the expected list also shows that entries are
// sorted by serial. The third module has another product id and must stay out of the list.
TEST_F(AnalyserTest, OpensStoppedWithTheModulesListedAndNothingChosen) {
    AddQuietModule(u"TX000002");
    AddQuietModule(u"TX000001");
    host.AddModule({.productId = kPointrixProductId, .serial = u"PX000001"});
    Open();
    EXPECT_EQ(Listed(), (QStringList{"TX000001", "TX000002"}));
    EXPECT_EQ(dialog->CurSel(kDeviceCombo), -1);
    EXPECT_EQ(dialog->Text(kTimerEdit), "8");
    EXPECT_EQ(dialog->Text(kFactorEdit), "4");
    EXPECT_EQ(dialog->Text(kLogFileLabel), kNoLogFileText);
    // Start and Record are enabled although nothing is chosen; their handlers have to cope with an
    // empty choice themselves.
    EXPECT_TRUE(dialog->IsEnabled(kStartButton));
    EXPECT_TRUE(dialog->IsEnabled(kRecordButton));
    EXPECT_FALSE(dialog->IsEnabled(kStopButton));
    for (int command :
         {kCreateFileCommand, kCloseFileCommand, kRecordStartCommand, kRecordStopCommand}) {
        EXPECT_TRUE(dialog->IsMenuItemEnabled(command)) << command;
        EXPECT_FALSE(dialog->IsMenuItemChecked(command)) << command;
    }
    EXPECT_FALSE(dialog->sampler().IsRunning());
    // Listing the modules must leave no handle open behind it.
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

// Beside the test program, for a person to look at beside the window's table.
TEST_F(AnalyserTest, ScreenshotAndTextsThatFit) {
    AddQuietModule(u"TX000001");
    Open();
    dialog->show();
    EXPECT_EQ(ui::ClippedTexts(*dialog), QStringList());
    EXPECT_TRUE(ui::SaveScreenshot(*dialog,
                                   QCoreApplication::applicationDirPath() + "/analyser_start.png"));
}

// Eighteen modules fill thirty-six interface positions: the last ones lie past the
// thirty-second.
TEST_F(AnalyserTest, ListsEveryAttachedModule) {
    QStringList expected;
    for (int i = 1; i <= 18; ++i) {
        // Padding to six digits gives TX000001 to TX000018, so the order of the numbers is also
        // the order of the sorted text.
        const auto serial = QStringLiteral("TX%1").arg(i, 6, 10, QLatin1Char('0'));
        AddQuietModule(serial.toStdU16String());
        expected.append(serial);
    }
    Open();
    EXPECT_EQ(Listed(), expected);
}

// The Start button is enabled at this point, so the refusal has to come from its handler. It is
// silent, and the window stays in its stopped state.
TEST_F(AnalyserTest, StartWithoutAChosenModuleDoesNothing) {
    AddQuietModule();
    Open();
    dialog->TriggerCommand(kStartButton);
    EXPECT_FALSE(dialog->sampler().IsRunning());
    EXPECT_FALSE(dialog->IsEnabled(kStopButton));
}

TEST_F(AnalyserTest, StartSamplesUntilStop) {
    auto module = AddQuietModule();
    SetCounts(module, 100, -40, 256);
    Open();
    ChooseAndStart();
    EXPECT_TRUE(dialog->sampler().IsRunning());
    EXPECT_FALSE(dialog->IsEnabled(kStartButton));
    EXPECT_FALSE(dialog->IsEnabled(kRecordButton));
    EXPECT_TRUE(dialog->IsEnabled(kStopButton));
    // The module and the group size are fixed for the length of a run, while the factor can still
    // be changed.
    EXPECT_FALSE(dialog->IsEnabled(kDeviceCombo));
    EXPECT_FALSE(dialog->IsEnabled(kTimerSpin));
    EXPECT_TRUE(dialog->IsEnabled(kFactorSpin));
    for (int command :
         {kCreateFileCommand, kCloseFileCommand, kRecordStartCommand, kRecordStopCommand}) {
        EXPECT_FALSE(dialog->IsMenuItemEnabled(command)) << command;
    }
    Ticks(3);
    // One reading makes one point here, so each axis is simply its count over 4: 100 gives 25, -40
    // gives -10 and 256 gives 64.
    EXPECT_EQ(Newest(0), 25);
    EXPECT_EQ(Newest(1), -10);
    EXPECT_EQ(Newest(2), 64);

    dialog->TriggerCommand(kStopButton);
    EXPECT_FALSE(dialog->sampler().IsRunning());
    EXPECT_TRUE(dialog->IsEnabled(kStartButton));
    EXPECT_TRUE(dialog->IsEnabled(kRecordButton));
    EXPECT_FALSE(dialog->IsEnabled(kStopButton));
    EXPECT_TRUE(dialog->IsEnabled(kDeviceCombo));
    EXPECT_TRUE(dialog->IsEnabled(kTimerSpin));
    EXPECT_TRUE(dialog->IsMenuItemEnabled(kCreateFileCommand));
}

// One run of the grouping test: how far the two up-downs are stepped from their opening positions,
// the readings fed in, and the single point they must produce.
struct GroupingCase {
    const char* name;
    // Steps up from a group of one, so 2 steps make a group of three readings and `readings` must
    // hold exactly steps + 1 values to complete one point.
    int groupSteps;
    // Steps up from the opening factor of 4.
    int factorSteps;
    std::vector<int> readings;
    int point;
};

class WindowGrouping : public AnalyserTest, public ::testing::WithParamInterface<GroupingCase> {};

TEST_P(WindowGrouping, ChartPointIsTheGroupAverageOverTheFactor) {
    auto module = AddQuietModule();
    Open();
    // Both settings are made before the start, because the timer up-down is disabled while
    // sampling runs.
    Step(kTimerSpin, GetParam().groupSteps);
    Step(kFactorSpin, GetParam().factorSteps);
    ChooseAndStart();
    // One tick per reading, with the count set before it, so that each value is read exactly once.
    for (int reading : GetParam().readings) {
        SetCounts(module, reading, 0, 0);
        Ticks(1);
    }
    EXPECT_EQ(Newest(0), GetParam().point);
    // The place before the newest is still zero, so the whole group made one point. Had each
    // reading been charted by itself, a -7 over 4 would have left -1 here.
    EXPECT_EQ(dialog->sampler().CopyHistory().axes[0][sampling::kHistoryLength - 2], 0);
}

// Three readings sum to -22; the average -7.33 over 4 is -1.83, and the expected -1 shows rounding
// towards zero, where rounding down would give -2. In the second case 511 over 6 is 85.17, shown
// as 85. The case names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowGrouping,
    ::testing::Values(GroupingCase{"ThreeAtFactorFour", 2, 0, {-7, -7, -8}, -1},
                      GroupingCase{"FullScaleAtFactorSix", 0, 2, {511}, 85}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// One run of the up-down test: `spin` is the control that is stepped and `edit` the field whose
// text must then read `shown`. Negative steps go down.
struct StepCase {
    const char* name;
    int spin;
    int steps;
    int edit;
    const char* shown;
};

class UpDownSteps : public AnalyserTest, public ::testing::WithParamInterface<StepCase> {};

// The number shown is the up-down's position after the step, within its range.
TEST_P(UpDownSteps, ShowTheNewPosition) {
    Open();
    Step(GetParam().spin, GetParam().steps);
    EXPECT_EQ(dialog->Text(GetParam().edit), GetParam().shown);
}

// The timer opens at 8 and moves by 8 a step: 12 steps give 8 + 96 = 104, and 14 steps would give
// 120 but stop at 104. The factor opens at 4 and stays within 2 to 6, so five steps either way end
// at a limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpDownSteps,
    ::testing::Values(StepCase{"TimerUpOnce", kTimerSpin, 1, kTimerEdit, "16"},
                      StepCase{"TimerDownAtTheBottom", kTimerSpin, -1, kTimerEdit, "8"},
                      StepCase{"TimerToTheTop", kTimerSpin, 12, kTimerEdit, "104"},
                      StepCase{"TimerPastTheTop", kTimerSpin, 14, kTimerEdit, "104"},
                      StepCase{"FactorUpOnce", kFactorSpin, 1, kFactorEdit, "5"},
                      StepCase{"FactorPastTheTop", kFactorSpin, 5, kFactorEdit, "6"},
                      StepCase{"FactorPastTheBottom", kFactorSpin, -5, kFactorEdit, "2"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(AnalyserTest, NoticeWhileSamplingRebuildsTheListAndSamplingGoesOn) {
    // Without an argument the module gets the serial TX000001, as the list below shows.
    auto module = AddQuietModule();
    SetCounts(module, 40, 0, 0);
    Open();
    ChooseAndStart();
    Ticks(1);
    AddQuietModule(u"TX000002");
    Deliver();
    EXPECT_EQ(Listed(), (QStringList{"TX000001", "TX000002"}));
    EXPECT_FALSE(dialog->IsEnabled(kDeviceCombo));
    EXPECT_EQ(ChosenEntry(), "TX000001");
    // A changed count tells a fresh reading from the old one: the newest point must go from 10 to
    // 20 after the list was rebuilt.
    SetCounts(module, 80, 0, 0);
    Ticks(1);
    EXPECT_EQ(Newest(0), 20);
}

// What the list shows is what Start and Record act on: the chosen module while it is
// attached, and no module once it has gone.
TEST_F(AnalyserTest, NoticeShowsTheChosenModuleOrForgetsItWhenItHasGone) {
    auto chosen = AddQuietModule(u"TX000002");
    Open();
    Choose(QStringLiteral("TX000002"));
    // The new module sorts ahead of the chosen one and moves it from the first entry to the
    // second. A choice kept by position would now point at the wrong module.
    AddQuietModule(u"TX000001");
    Deliver();
    EXPECT_EQ(Listed(), (QStringList{"TX000001", "TX000002"}));
    EXPECT_EQ(ChosenEntry(), "TX000002");
    EXPECT_EQ(dialog->chosenSerial(), u"TX000002");

    chosen.Unplug();
    Deliver();
    EXPECT_EQ(ChosenEntry(), QString());
    EXPECT_TRUE(dialog->chosenSerial().empty());
    // With no module chosen, Record shows a message and stops before asking for a file, whereas
    // Start does nothing at all.
    dialog->TriggerCommand(kRecordButton);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kChooseDeviceText);
    EXPECT_TRUE(prompts.fileRequests().empty());
    dialog->TriggerCommand(kStartButton);
    EXPECT_FALSE(dialog->sampler().IsRunning());

    chosen.Plug();
    Deliver();
    EXPECT_EQ(ChosenEntry(), QString()) << "a module that came back is chosen again by the user";
}

// Counts the paints of the chart view that renew the whole chart, not only the parts
// beneath controls that changed.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        const QRegion chart(kChartOffset, kChartOffset, kChartWidth, kChartHeight);
        // Subtracting the painted region from the chart's rectangle leaves nothing only when the
        // paint covered all of it; a partial repaint leaves a remainder and is not counted.
        if ((chart - static_cast<QPaintEvent*>(event)->region()).isEmpty()) ++paints;
        // Returning false passes the event on, so the view still paints itself while being
        // watched.
        return false;
    }
};

// The earlier run's curve must not stand as if it were the module's readings.
TEST_F(AnalyserTest, StartWithAModuleThatDeliversNothingShowsTheClearedChart) {
    auto module = AddQuietModule();
    // The first run leaves points of 20 on all three axes, so a history that was not cleared would
    // be noticed below.
    SetCounts(module, 80, 80, 80);
    Open();
    dialog->show();
    ChooseAndStart();
    Ticks(3);
    dialog->TriggerCommand(kStopButton);
    module.SetRefuseOpen(true);
    PaintCounter counter;
    dialog->chartView()->installEventFilter(&counter);
    Deliver();
    // Paints caused by the setup and the notice are dropped, so the count covers the second start
    // alone.
    counter.paints = 0;

    dialog->TriggerCommand(kStartButton);
    Ticks(3);
    EXPECT_EQ(dialog->sampler().Counts().readings, 0u);
    EXPECT_EQ(dialog->sampler().CopyHistory(), sampling::SampleHistory{});
    EXPECT_GT(counter.paints, 0) << "the chart of the earlier run still stands";
}

// A read that fails is no reading: nothing is charted, the window says so, and the module
// is read again as soon as a notice shows it back. Pulled just before Start, its notice
// comes after it.
TEST_F(AnalyserTest, ModuleAbsentAtStartIsPickedUpWhenItComes) {
    auto module = AddQuietModule();
    SetCounts(module, 40, 40, 40);
    Open();
    Choose(QStringLiteral("TX000001"));
    // No Deliver follows, so the window still holds the choice and Start goes ahead with a module
    // that is already gone.
    module.Unplug();
    dialog->TriggerCommand(kStartButton);
    Ticks(3);
    EXPECT_EQ(dialog->sampler().CopyHistory(), sampling::SampleHistory{});
    EXPECT_EQ(dialog->windowTitle(), kNoReadingsCaption.arg("TX000001"));

    module.Plug();
    Deliver();
    Ticks(2);
    EXPECT_EQ(Newest(0), 10);
    EXPECT_EQ(dialog->windowTitle(), kCaption);
    // Two readings from the two ticks after the module came back; the three failed reads before
    // them are not counted.
    EXPECT_EQ(dialog->sampler().Counts().readings, 2u);
}

TEST_F(AnalyserTest, ModulePulledWhileSamplingLeavesAGapNotFalseReadings) {
    auto module = AddQuietModule();
    SetCounts(module, 40, 40, 40);
    Open();
    ChooseAndStart();
    Ticks(2);
    module.Unplug();
    Deliver();
    Ticks(4);
    EXPECT_EQ(dialog->windowTitle(), kNoReadingsCaption.arg("TX000001"));
    EXPECT_EQ(ChosenEntry(), QString());
    const auto history = dialog->sampler().CopyHistory();
    // The two good ticks fill the last two places with 10 and the third from the end is still
    // zero. The four failed ticks therefore added no points, neither zeros nor repeats of the last
    // value.
    EXPECT_EQ(history.axes[0][sampling::kHistoryLength - 1], 10);
    EXPECT_EQ(history.axes[0][sampling::kHistoryLength - 3], 0);

    SetCounts(module, 80, 80, 80);
    module.Plug();
    Deliver();
    Ticks(1);
    EXPECT_EQ(Newest(0), 20);
    // The first point after the return directly follows the last one before the pull, so the
    // history holds no places for the missed ticks.
    EXPECT_EQ(dialog->sampler().CopyHistory().axes[0][sampling::kHistoryLength - 2], 10);
    // Unlike a module that was merely chosen while stopped, one being sampled gets its entry back
    // without the user choosing it again.
    EXPECT_EQ(ChosenEntry(), "TX000001") << "the sampled module is shown again";
}

// Pulled and put back between two ticks: both notices come while the old handle still
// counts as delivering, and its first failed read is what brings the module back.
TEST_F(AnalyserTest, ModuleRepluggedBetweenTwoTicksIsPickedUp) {
    auto module = AddQuietModule();
    SetCounts(module, 40, 40, 40);
    Open();
    ChooseAndStart();
    Ticks(1);
    module.Unplug();
    module.Plug();
    Deliver();
    // The new count is set after the replug, so a newest point of 20 can only come from a read
    // made once the module was back; the earlier tick left 10.
    SetCounts(module, 80, 80, 80);
    Ticks(1);  // the old handle fails
    Ticks(1);
    EXPECT_EQ(Newest(0), 20);
    EXPECT_EQ(dialog->windowTitle(), kCaption);
}

TEST_F(AnalyserTest, StartAgainClosesTheHandlesOfTheEarlierStart) {
    AddQuietModule();
    Open();
    ChooseAndStart();
    Ticks(1);
    dialog->TriggerCommand(kStopButton);
    // The choice outlives Stop, so Start works again without choosing the module a second time.
    dialog->TriggerCommand(kStartButton);
    Ticks(1);
    // The two handles belong to the current run; any left open by the first start would raise the
    // count.
    EXPECT_EQ(host.OpenHandleCount(), 2u);
}

TEST_F(AnalyserTest, ClosingTheWindowEndsTheSamplingThread) {
    AddQuietModule();
    Open();
    ChooseAndStart();
    Ticks(1);
    dialog->OnCancel();
    EXPECT_FALSE(dialog->sampler().IsRunning());
}

TEST_F(AnalyserTest, CursorIsACrossOverThePlotOnly) {
    Open();
    QWidget* view = dialog->chartView();
    dialog->OnMouseMove(100, 100);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    dialog->OnMouseMove(100, 652);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    // The cross is put back first, so that a cursor left alone beside the plot can be told from
    // one set to the arrow.
    dialog->OnMouseMove(100, 100);
    dialog->OnMouseMove(905, 700);  // beside the plot the cursor is left alone
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
}

}  // namespace
}  // namespace tiltrix::analyser
