/*
 * Puts the dialog in front of simulated modules that are missing, refuse to open, hang, answer
 * late or disappear halfway, and checks that values are on show only after a complete reading.
 * Three parameterised suites take the fault and its expected outcome from a case struct; two plain
 * tests follow a module through failure and recovery. A change made after Start reaches the list
 * only through DeliverNotices. The status text, the recorded traffic and the number of open
 * handles decide the result.
 */
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "probeview/tests/probeview_fixture.h"

namespace tiltrix::probeview {
namespace {

using ProbeviewFailureTest = ProbeviewTest;
using std::chrono::milliseconds;

struct UnopenableCase {
    const char* name;
    void (*breakModule)(sim::SimulatedModule&);
    const char* status;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const UnopenableCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class UnopenableTest : public ProbeviewTest,
                       public ::testing::WithParamInterface<UnopenableCase> {};

// The first module's values are on show when the second is chosen and cannot be opened:
// nothing of the first may stay, nor be read through its handles.
TEST_P(UnopenableTest, ShowsWhyAndNoValues) {
    host.AddModule({.serial = u"TX1"});
    auto second = host.AddModule({.serial = u"TX2"});
    Start();
    Choose("TX1");
    ASSERT_EQ(dialog->RowCount(kAxisList), 3);

    // No notice is delivered, so TX2 is still in the list and can be chosen although it has just
    // failed.
    GetParam().breakModule(second);
    host.ClearWire();
    Choose("TX2");  // before any notice arrives

    EXPECT_EQ(dialog->Text(kStatusText), GetParam().status);
    EXPECT_EQ(dialog->TextColor(kStatusText), kStatusColour);
    ExpectNoValuesShown();
    EXPECT_TRUE(host.Wire().empty()) << "nothing went out, on no handle";
    // The dialog drops TX1's handles before it looks for TX2, and drops a refused TX2 as well.
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnopenableTest,
    ::testing::Values(
        UnopenableCase{"Gone", [](sim::SimulatedModule& m) { m.Unplug(); }, "Device TX2 not found"},
        UnopenableCase{"Refused", [](sim::SimulatedModule& m) { m.SetRefuseOpen(true); },
                       "Device TX2 cannot be opened"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct SilenceCase {
    const char* name;
    sim::AnswerMode mode;
    milliseconds delay;
    bool shown;
};

void PrintTo(const SilenceCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class AnswerTimeTest : public ProbeviewTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(AnswerTimeTest, AModuleThatDoesNotAnswerInTimeIsNotShownAsZeros) {
    auto module = host.AddModule({.serial = u"TX1"});
    module.SetAnswerMode(GetParam().mode, GetParam().delay);
    Start();
    const auto before = clock.Now();
    Choose("TX1");
    const auto waited = clock.Now() - before;

    if (GetParam().shown) {
        EXPECT_EQ(dialog->Text(kStatusText), "");
        EXPECT_EQ(dialog->Text(kRangeText), "+/- 2G");
        // The range text is also that of code 0, so the traffic is compared too: it shows that the
        // whole reading took place.
        EXPECT_EQ(Exchanges(), FullReading(module.SpecialModePath()));
        EXPECT_EQ(host.OpenHandleCount(), 2u);
        return;
    }
    EXPECT_EQ(dialog->Text(kStatusText), "Device TX1 does not answer");
    ExpectNoValuesShown();
    // One time limit, not one for each of the twelve requests.
    EXPECT_LE(waited, kRegisterAnswerTimeout);
    // 0x94 is register 0x14 with the read bit 0x80 set. The reading stops at this first missing
    // answer, before 0x10 goes to the control register, so no closing write is expected.
    EXPECT_EQ(Exchanges(), std::vector<Exchange>({{module.SpecialModePath(), 0x82, 0x94, 0x00}}));
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

// The delays lie on either side of the time limit: 50 ms must still count as an answer, 400 ms as
// silence.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnswerTimeTest,
    ::testing::Values(SilenceCase{"Hung", sim::AnswerMode::NoAnswer, milliseconds(0), false},
                      SilenceCase{"TooSlow", sim::AnswerMode::Delayed, milliseconds(400), false},
                      SilenceCase{"SlowInTime", sim::AnswerMode::Delayed, milliseconds(50), true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct LossCase {
    const char* name;
    void (*loseModule)(sim::SimulatedModule&);
    // A pulled module takes no further request; a hung one takes them and stays silent.
    bool laterRequestsGoOut;
};

void PrintTo(const LossCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class LossTest : public ProbeviewTest, public ::testing::WithParamInterface<LossCase> {};

// The answers come 5 ms late; while the host waits for the answer about register 0x16 the
// module is lost.
TEST_P(LossTest, DuringTheReadingShowsNoValuesAndClosesTheEepromAgain) {
    auto module = host.AddModule({.serial = u"TX1"});
    // Without a delay the host would not sleep on the clock, and the observer below would never
    // run.
    module.SetAnswerMode(sim::AnswerMode::Delayed, milliseconds(5));
    Start();
    bool lost = false;
    clock.SetSleepObserver([&] {
        const auto wire = host.Wire();
        // 0x96 is the read request for register 0x16. The flag makes the loss happen once, though
        // the observer may run again in later waits.
        if (!lost && !wire.empty() && wire.back().bytes.at(2) == 0x96) {
            lost = true;
            GetParam().loseModule(module);
        }
    });
    const auto before = clock.Now();
    Choose("TX1");
    const auto waited = clock.Now() - before;
    // The observer refers to locals of this test, so it is removed before they go.
    clock.SetSleepObserver({});

    const std::string path = module.SpecialModePath();
    std::vector<Exchange> expected{{path, 0x82, 0x94, 0x00, true},
                                   {path, 0x82, 0x0A, 0x10, true},
                                   {path, 0x82, 0x96, 0x00, true}};
    // The control register 0x0A was set to 0x10 before the loss, so a write of 0x00 must still
    // follow, while the calibration registers after 0x1A are not asked for.
    if (GetParam().laterRequestsGoOut) {
        expected.push_back({path, 0x82, 0x9A, 0x00, false});
        // After the unanswered 0x9A the closing write first asks for a marked answer, which
        // does not come either; the write still goes out. The form flushes nothing.
        expected.push_back({path, kCmdEndSpecialMode, 0x00, 0x00, false});
        expected.push_back({path, 0x82, 0x0A, 0x00, false});
    }
    EXPECT_EQ(Exchanges(), expected);
    // The bound allows 5 ms for each of the three requests up to the loss and one time limit for
    // each of the three that a hung module gets after it.
    EXPECT_LE(waited, 3 * kRegisterAnswerTimeout + milliseconds(15));
    // The module was open when it was lost and no notice has come, so even a pulled one counts as
    // silent, not as missing.
    EXPECT_EQ(dialog->Text(kStatusText), "Device TX1 does not answer");
    ExpectNoValuesShown();  // register 0x14 alone is no reading
    EXPECT_EQ(host.OpenHandleCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LossTest,
    ::testing::Values(
        LossCase{"Hung",
                 [](sim::SimulatedModule& m) { m.SetAnswerMode(sim::AnswerMode::NoAnswer); }, true},
        LossCase{"Pulled", [](sim::SimulatedModule& m) { m.Unplug(); }, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ProbeviewFailureTest, APulledModuleIsShownGoneAndReadWhenItIsChosenAgain) {
    auto chosen = host.AddModule({.serial = u"TX1"});
    host.AddModule({.serial = u"TX10"});
    Start();
    Choose("TX1");

    chosen.Unplug();
    // The notice finds TX1 missing from the list, which drops its handles and marks it as gone;
    // the remembered serial stays and selects the entry again below.
    DeliverNotices();
    EXPECT_EQ(Listed(), QStringList({"TX10"}));
    EXPECT_EQ(dialog->CurSel(kDeviceCombo), -1) << "TX10 is not TX1";
    EXPECT_EQ(dialog->Text(kStatusText), "Device TX1 not found");
    ExpectNoValuesShown();
    EXPECT_EQ(host.OpenHandleCount(), 0u);

    host.ClearWire();
    chosen.Plug();
    DeliverNotices();
    EXPECT_EQ(Selected(), "TX1");
    EXPECT_TRUE(host.Wire().empty()) << "a notice reads nothing";
    EXPECT_EQ(dialog->Text(kStatusText), "") << "it is no longer missing";
    ExpectNoValuesShown();

    Choose("TX1");
    EXPECT_EQ(Exchanges(), FullReading(chosen.SpecialModePath()));
    EXPECT_EQ(dialog->Text(kStatusText), "");
    EXPECT_EQ(dialog->Text(kRangeText), "+/- 2G");
    EXPECT_EQ(dialog->Text(kBandwidthText), "1500 Hz") << "factory setting after power-up";
    EXPECT_EQ(dialog->RowCount(kAxisList), 3);
    EXPECT_EQ(host.OpenHandleCount(), 2u);
}

TEST_F(ProbeviewFailureTest, AModuleThatRefusedToOpenIsTriedAgainWhenChosenAgain) {
    auto module = host.AddModule({.serial = u"TX1"});
    module.SetRefuseOpen(true);
    Start();
    Choose("TX1");
    ASSERT_EQ(dialog->Text(kStatusText), "Device TX1 cannot be opened");

    module.SetRefuseOpen(false);
    // The second device is there to bring a notice. TX1 never left the list, so its status stands:
    // a notice clears the text only for a module that had gone.
    host.AddModule({.vendorId = 0x1234, .serial = u"STICK"});
    DeliverNotices();
    EXPECT_EQ(Selected(), "TX1");
    EXPECT_EQ(host.OpenHandleCount(), 0u) << "a notice opens nothing";
    EXPECT_EQ(dialog->Text(kStatusText), "Device TX1 cannot be opened");

    Choose("TX1");
    EXPECT_EQ(dialog->Text(kStatusText), "");
    EXPECT_EQ(dialog->RowCount(kAxisList), 3);
    EXPECT_EQ(host.OpenHandleCount(), 2u);
}

}  // namespace
}  // namespace tiltrix::probeview
