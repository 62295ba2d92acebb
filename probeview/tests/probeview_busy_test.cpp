// A module that another program drives when it is chosen: Probeview waits the short while,
// says who has it where it says that a module does not answer, shows no values and sends
// it nothing; while it reads a module, nobody else gets it.
#include <unistd.h>

#include "modulelink/session_claim.h"
#include "platform/ui/testing/module_in_use.h"
#include "probeview/tests/probeview_fixture.h"

namespace tiltrix::probeview {
namespace {

class ProbeviewBusyTest : public ProbeviewTest {
protected:
    void SetUp() override {
        host.AddModule({.serial = u"TX1"});
        Start();
        Choose("TX1");
        ASSERT_EQ(dialog->RowCount(kAxisList), 3);
        host.ClearWire();
        clock.ClearWaits();
    }

    sim::SimulatedModule busy = host.AddModule({.serial = u"TX2"});
    ui::OtherProgram other{host, busy};
};

TEST_F(ProbeviewBusyTest, AModuleInUseIsNotReadAndItsHolderIsNamed) {
    ASSERT_EQ(other.Claim().status, hid::SessionStatus::Held);
    Choose("TX2");
    EXPECT_EQ(dialog->Text(kStatusText), "Module TX2 is in use by calibration (process 4711)");
    EXPECT_EQ(dialog->TextColor(kStatusText), kStatusColour);
    ExpectNoValuesShown();
    EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty());
    EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait);
    EXPECT_EQ(host.OpenHandleCount(), 1u) << "only the other program's handle is left open";

    other.Release();
    Choose("TX1");
    Choose("TX2");
    EXPECT_EQ(dialog->Text(kStatusText), "");
    EXPECT_EQ(dialog->RowCount(kAxisList), 3);
}

TEST_F(ProbeviewBusyTest, AModuleFreedWithinTheWhileIsRead) {
    ASSERT_EQ(other.Claim().status, hid::SessionStatus::Held);
    clock.SetSleepObserver([&] { other.Release(); });
    Choose("TX2");
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(dialog->Text(kStatusText), "");
    EXPECT_EQ(Exchanges(), FullReading(busy.SpecialModePath()));
}

TEST_F(ProbeviewBusyTest, TheReadingKeepsTheModuleUntilItsEnd) {
    // The reading has no pauses of its own; answers that take a millisecond make it wait on
    // the clock, where the test looks in on it.
    busy.SetAnswerMode(sim::AnswerMode::Delayed, std::chrono::milliseconds(1));
    int waits = 0;
    clock.SetSleepObserver([&] {
        ++waits;
        const auto claim = other.Claim();
        EXPECT_EQ(claim.status, hid::SessionStatus::Busy);
        EXPECT_EQ(claim.holder,
                  (hid::SessionHolder{kProgramName, static_cast<std::int64_t>(::getpid())}));
    });
    Choose("TX2");
    clock.SetSleepObserver(nullptr);
    EXPECT_GT(waits, 0);
    EXPECT_EQ(dialog->RowCount(kAxisList), 3);
    EXPECT_EQ(other.Claim().status, hid::SessionStatus::Held);
}

}  // namespace
}  // namespace tiltrix::probeview
