// A module that another program drives when its run comes: Flashline waits the short while,
// says who has it where it says that a module does not answer, and neither programs, logs
// nor counts it. A run it does make keeps the module to itself throughout.
#include <unistd.h>

#include "flashline/tests/flashline_fixture.h"
#include "modulelink/session_claim.h"
#include "platform/ui/testing/module_in_use.h"

namespace tiltrix::flashline {
namespace {

class FlashlineBusyTest : public FlashlineTest {
protected:
    void SetUp() override {
        FlashlineTest::SetUp();
        Start();
        LoadProject(WriteProject("project.cfg", kProject));
        PressStartStop();
        host.ClearWire();
        clock.ClearWaits();
    }

    sim::SimulatedModule module = host.AddModule({.serial = u"TX000002"});
    ui::OtherProgram other{host, module};
};

TEST_F(FlashlineBusyTest, AModuleInUseIsNeitherProgrammedNorLogged) {
    ASSERT_EQ(other.Claim().status, hid::SessionStatus::Held);
    const std::uint8_t cellBefore = module.EepromCell(0x2B);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(dialog->Text(kStatusText), "Module TX000002 is in use by calibration (process 4711)");
    EXPECT_EQ(dialog->TextColor(kStatusText), kNoDeviceColour);
    EXPECT_EQ(dialog->Text(kWorkText), kWaitingForDeviceText);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(dialog->programmed(), 0);
    EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty());
    EXPECT_EQ(module.EepromCell(0x2B), cellBefore);
    EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait);
}

TEST_F(FlashlineBusyTest, TheRunKeepsTheModuleUntilItIsLogged) {
    int pauses = 0;
    clock.SetSleepObserver([&] {
        if (!Log().empty()) return;  // the pause after the log line is nobody's run
        ++pauses;
        const auto claim = other.Claim();
        EXPECT_EQ(claim.status, hid::SessionStatus::Busy);
        EXPECT_EQ(claim.holder,
                  (hid::SessionHolder{kProgramName, static_cast<std::int64_t>(::getpid())}));
    });
    ASSERT_TRUE(Tick());
    clock.SetSleepObserver(nullptr);
    EXPECT_GT(pauses, 11);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_TRUE(Log()[0].endsWith("C: Ok")) << Log()[0].toStdString();
    EXPECT_EQ(other.Claim().status, hid::SessionStatus::Held);
}

}  // namespace
}  // namespace tiltrix::flashline
