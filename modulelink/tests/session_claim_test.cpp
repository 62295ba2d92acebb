/*
 * Checks how a program claims a module for itself, waits while another holds it, and gives it up
 * again. ClaimModuleSession tries at once, then sleeps and retries on the given clock until the
 * wait is used up, and returns a status with either a session or the current holder. The session
 * releases the module when it is destroyed or overwritten. The fixture's second handle plays the
 * competing program, and ModuleInUseText words the refusal for the user.
 */
#include "modulelink/session_claim.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "modulelink/discovery.h"
#include "modulelink/tests/simulated_module_fixture.h"
#include "platform/hid/process_id.h"

namespace tiltrix {
namespace {

using std::chrono::milliseconds;

// Compared as a whole after a refused claim, so both the name and the process id must come
// through.
const hid::SessionHolder kCalibration{"calibration", 4711};

// This program's module, and another program's handle on the same special-mode interface.
class SessionClaimTest : public SimulatedModuleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenModuleBySerial(host, u"TX000002", module));
        // Forgets waits made before the test body, so that TotalWait counts just what the claims
        // sleep.
        clock.ClearWaits();
    }

    Clock::Duration TotalWait() const {
        Clock::Duration total{0};
        for (const auto& wait : clock.Waits()) total += wait.length;
        return total;
    }

    // The order of these two members matters: the second handle is opened on the path of the
    // module attached here.
    sim::SimulatedModule simulated = host.AddModule({.serial = u"TX000002"});
    std::unique_ptr<hid::HidDevice> other =
        host.Open(simulated.SpecialModePath(), hid::OpenMode::ReadWrite);
};

TEST_F(SessionClaimTest, AFreeModuleIsHeldAtOnceUntilTheSessionGoes) {
    {
        // The claim lives in its own block because its destruction is what frees the module for
        // the last expectation.
        const auto claim = ClaimModuleSession(module, "regwright", clock);
        ASSERT_EQ(claim.status, hid::SessionStatus::Held);
        EXPECT_TRUE(claim.session.IsHeld());
        EXPECT_TRUE(clock.Waits().empty());
        const auto refused = other->ClaimSession(kCalibration);
        EXPECT_EQ(refused.status, hid::SessionStatus::Busy);
        // The caller passes just a name; the process id is filled in for it.
        EXPECT_EQ(refused.holder, (hid::SessionHolder{"regwright", hid::CurrentProcessId()}));
    }
    EXPECT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
}

TEST_F(SessionClaimTest, AModuleFreedWithinTheWaitIsHeld) {
    // The hold belongs to the handle, not to the returned value: it outlasts this temporary and
    // ends when the handle releases it or closes.
    ASSERT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
    int retries = 0;
    clock.SetSleepObserver([&] {
        // The release happens during the fifth sleep, so the try after it succeeds and the total
        // is five retry steps. No answers are due, as this handle has sent no request.
        if (++retries == 5) other->ReleaseSession(hid::AnswersDue::None);
    });
    const auto claim = ClaimModuleSession(module, "regwright", clock);
    EXPECT_EQ(claim.status, hid::SessionStatus::Held);
    EXPECT_EQ(TotalWait(), 5 * kModuleSessionRetry);
}

TEST_F(SessionClaimTest, AModuleBusyThroughoutTheWaitNamesItsHolder) {
    ASSERT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
    // A wait of zero still makes one attempt, which is how the holder gets known without any
    // sleep.
    for (const milliseconds wait : {kModuleSessionWait, milliseconds(120), milliseconds(0)}) {
        SCOPED_TRACE(wait.count());
        clock.ClearWaits();
        const auto claim = ClaimModuleSession(module, "regwright", clock, wait);
        EXPECT_EQ(claim.status, hid::SessionStatus::Busy);
        EXPECT_FALSE(claim.session.IsHeld());
        EXPECT_EQ(claim.holder, kCalibration);
        // The total is exact for each of the three waits, so the last step is shortened when less
        // than a full retry step remains.
        EXPECT_EQ(TotalWait(), wait);
        for (const auto& step : clock.Waits()) EXPECT_LE(step.length, kModuleSessionRetry);
    }
}

TEST_F(SessionClaimTest, OnlyTheLastOwnerReleases) {
    auto claim = ClaimModuleSession(module, "regwright", clock);
    ModuleSession moved = std::move(claim.session);
    ASSERT_TRUE(moved.IsHeld());
    // Overwriting a session releases what it holds, so a moved-from session must hold nothing or
    // this line would free the module.
    claim = {};  // the moved-from session gives nothing away
    EXPECT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Busy);
    moved = ModuleSession();
    EXPECT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
}

// A tool that drops and reopens its module while a session object lives on: the old
// handle's session went with it, and the new handle holds nothing to give away.
TEST_F(SessionClaimTest, ReleasingAfterTheModuleWasReopenedTouchesNoOneElses) {
    auto claim = ClaimModuleSession(module, "regwright", clock);
    ASSERT_TRUE(claim.session.IsHeld());
    // Closing the handle ends its session, which lets the other program claim the module although
    // the session object still exists.
    module.Drop();
    ASSERT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
    ASSERT_TRUE(OpenModuleBySerial(host, u"TX000002", module));
    claim.session.Release();
    // Busy shows that the other program's hold survived the stale Release. A zero wait is enough,
    // since nobody is going to let go.
    EXPECT_EQ(ClaimModuleSession(module, "regwright", clock, milliseconds(0)).status,
              hid::SessionStatus::Busy);
}

TEST_F(SessionClaimTest, AModuleWithoutALiveSpecialModeHandleHoldsNone) {
    simulated.Unplug();
    // The handle is dead here and absent after the Drop below. Both fail without a wait, because
    // retrying helps when the module is busy, not when it is gone.
    EXPECT_EQ(ClaimModuleSession(module, "regwright", clock).status, hid::SessionStatus::Failed);
    module.Drop();
    EXPECT_EQ(ClaimModuleSession(module, "regwright", clock).status, hid::SessionStatus::Failed);
    EXPECT_TRUE(clock.Waits().empty());
}

TEST(ModuleInUseText, NamesTheModuleAndWhatIsKnownOfItsHolder) {
    struct Case {
        std::string serial;
        std::optional<hid::SessionHolder> holder;
        std::string text;
    };
    // Missing facts are left out of the text: an empty name becomes "another program", process id
    // 0 drops the bracket, and an empty serial gives "The module".
    const std::vector<Case> cases = {
        {"TX000002", kCalibration, "Module TX000002 is in use by calibration (process 4711)"},
        {"TX000002", std::nullopt, "Module TX000002 is in use by another program"},
        {"TX000002", hid::SessionHolder{"", 4711},
         "Module TX000002 is in use by another program (process 4711)"},
        {"TX000002", hid::SessionHolder{"inclino", 0}, "Module TX000002 is in use by inclino"},
        {"", kCalibration, "The module is in use by calibration (process 4711)"},
    };
    for (const auto& [serial, holder, text] : cases) {
        EXPECT_EQ(ModuleInUseText(std::string_view(serial), holder), text);
    }
    // A UTF-16 serial is accepted too and comes out as UTF-8, so U+00C4 becomes the two bytes C3
    // 84.
    EXPECT_EQ(ModuleInUseText(u"TX\u00C4", std::nullopt),
              "Module TX\xC3\x84 is in use by another program");
}

}  // namespace
}  // namespace tiltrix
