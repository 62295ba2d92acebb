// tiltrix wait: ends as soon as the module is attached, on the host's device notices, or
// with 69 when the time is up; all on the test clock.
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class WaitTest : public TiltrixTest {
protected:
    // Plugs a module in once the clock reaches `at`, as a person would during the wait.
    void PlugAt(Clock::Duration at, std::u16string serial) {
        // The serial and the time are copied because PlugAt returns before the wait begins. The
        // flag plugged lives on in the stored lambda and keeps later sleeps from adding the module
        // again.
        clock.SetSleepObserver([this, at, serial, plugged = false]() mutable {
            if (!plugged && clock.Now() >= at) {
                plugged = true;
                host.AddModule({.serial = serial});
            }
        });
    }
    void TearDown() override {
        // The observer uses the fixture's host and clock, so it is removed before the base class
        // tears down.
        clock.SetSleepObserver(nullptr);
        TiltrixTest::TearDown();
    }
};

TEST_F(WaitTest, AModuleAttachedAlreadyEndsItAtOnce) {
    host.AddModule({.serial = u"TX1"});
    EXPECT_EQ(Run({"wait"}), kExitOk);
    EXPECT_EQ(out.str(), "TX1\n");
    EXPECT_EQ(Run({"wait", "TX1", "--json"}), kExitOk);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"wait\",\"serial\":\"TX1\",\"family\":\"Tiltrix\"}\n");
    // The notice flag starts out set, so the first look lists the modules before any sleep.
    EXPECT_EQ(clock.Now(), Clock::Duration{0});
}

TEST_F(WaitTest, EndsSoonAfterTheModuleIsPluggedIn) {
    PlugAt(milliseconds(2500), u"TX7");
    EXPECT_EQ(Run({"wait", "--timeout", "10"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "TX7\n");
    EXPECT_GE(clock.Now(), milliseconds(2500));
    // The wait sleeps at most 50 ms at a time, which is the slack allowed after 2500.
    EXPECT_LE(clock.Now(), milliseconds(2550));
}

TEST_F(WaitTest, OtherModulesDoNotEndAWaitForOne) {
    host.AddModule({.serial = u"OTHER"});
    PlugAt(milliseconds(700), u"TX7");
    EXPECT_EQ(Run({"wait", "TX7"}), kExitOk) << err.str();
    EXPECT_EQ(out.str(), "TX7\n");
    EXPECT_LE(clock.Now(), milliseconds(750));
}

TEST_F(WaitTest, GivesUpWith69WhenTheTimeIsUp) {
    host.AddModule({.serial = u"OTHER"});
    PlugAt(seconds(5), u"TX7");
    // The deadline falls at 1.5 s, before TX7 would be plugged in at 5 s, and OTHER does not
    // count.
    EXPECT_EQ(Run({"wait", "TX7", "--timeout", "1.5"}), kExitNoSuchModule);
    EXPECT_EQ(clock.Now(), milliseconds(1500));
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "tiltrix: module TX7 is not attached after 1.5 seconds\n");
}

TEST_F(WaitTest, WithoutATimeoutItStillEnds) {
    // With no --timeout the default of 60 seconds applies.
    EXPECT_EQ(Run({"wait"}), kExitNoSuchModule);
    EXPECT_EQ(clock.Now(), seconds(60));
    EXPECT_EQ(err.str(), "tiltrix: no module is attached after 60.0 seconds\n");
}

TEST_F(WaitTest, ZeroLooksOnceAndAnInterruptEndsTheWait) {
    // The look comes before the deadline check, so even zero seconds lists the modules once. This
    // run must precede the interrupt, which would win over the expired deadline.
    EXPECT_EQ(Run({"wait", "--timeout", "0"}), kExitNoSuchModule);
    EXPECT_EQ(clock.Now(), Clock::Duration{0});
    interrupts = 1;
    EXPECT_EQ(Run({"wait", "--timeout", "100"}), kExitInterrupted);
    EXPECT_EQ(clock.Now(), Clock::Duration{0});
    EXPECT_EQ(err.str(), "tiltrix: no module is attached; the wait was interrupted\n");
}

}  // namespace
}  // namespace tiltrix::cli
