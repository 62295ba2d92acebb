#include "simulator/server/module_roster.h"

#include <gtest/gtest.h>

#include "platform/test_clock.h"

namespace tiltrix::sim {
namespace {

using std::chrono::milliseconds;

class ModuleRosterTest : public ::testing::Test {
protected:
    std::string FaultOf(const std::string& serial) const {
        for (const auto& summary : roster.Summaries()) {
            if (summary.serial == serial) return summary.fault;
        }
        return "(absent)";
    }

    TestClock clock;
    SimulatedHidHost host{clock};
    ModuleRoster roster{host};
};

TEST_F(ModuleRosterTest, ChosenSerialsSkipThoseTaken) {
    EXPECT_EQ(roster.Add("TX000002", false).serial, "TX000002");
    EXPECT_EQ(roster.Add("", false).serial, "TX000001");
    EXPECT_EQ(roster.Add("", true).serial, "TX000003");
    const auto summaries = roster.Summaries();
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[2].family, served::kPointrixFamilyToken);
    EXPECT_EQ(host.EnumerateInterfaces().size(), 6u) << "added modules are plugged in";
}

TEST_F(ModuleRosterTest, RefusesWhatItCannotDo) {
    roster.Add("A", false);
    struct Case {
        const char* what;
        Refusal refusal;
        const char* reason;
    };
    const Case cases[] = {
        {"same serial", roster.Add("A", false).refusal, "exists already"},
        {"space", roster.Add("A B", false).refusal, "without spaces"},
        {"long", roster.Add(std::string(kMaxServedSerialLength + 1, 'L'), false).refusal,
         "printable"},
        {"unknown", roster.Unplug("B"), "no module with serial number B"},
        {"steep", roster.SetGravity("A", {0.0, 0.0, kMaxGravity * 2}), "limited"},
        {"bias", roster.SetBias("A", {-kMaxGravity * 2, 0.0, 0.0}), "limited"},
        {"fault", roster.SetFault("A", "sideways", std::nullopt), "unknown fault"},
        {"slow", roster.SetFault("A", kFaultSlow, std::nullopt), "needs one"},
        {"delay", roster.SetFault("A", kFaultNoAnswer, milliseconds(5)), "takes a delay"},
        {"long delay", roster.SetFault("A", kFaultSlow, kMaxAnswerDelay + milliseconds(1)),
         "limited"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.refusal) << c.what;
        EXPECT_NE(c.refusal->find(c.reason), std::string::npos) << c.what << ": " << *c.refusal;
    }
    EXPECT_EQ(roster.Summaries().size(), 1u);
    EXPECT_EQ(FaultOf("A"), "none");
}

TEST_F(ModuleRosterTest, TheServerHoldsABoundedNumberOfModules) {
    for (std::size_t i = 0; i < kMaxServedModules; ++i) {
        ASSERT_FALSE(roster.Add("", false).refusal);
    }
    EXPECT_TRUE(roster.Add("", false).refusal);
}

TEST_F(ModuleRosterTest, FaultsCombineAnswerAndSelfTest) {
    roster.Add("A", false);
    struct Step {
        std::string_view fault;
        std::optional<milliseconds> delay;
        const char* shown;
    };
    const Step steps[] = {
        {kFaultSlow, milliseconds(200), "slow-200ms"},
        {kFaultSelfTestFail, std::nullopt, "slow-200ms+selftest-fail"},
        {kFaultNoAnswer, std::nullopt, "no-answer+selftest-fail"},
        {kFaultSelfTestPass, std::nullopt, "no-answer"},
        {kFaultSelfTestFail, std::nullopt, "no-answer+selftest-fail"},
        {kFaultNone, std::nullopt, "none"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(roster.SetFault("A", step.fault, step.delay), std::nullopt);
        EXPECT_EQ(FaultOf("A"), step.shown) << step.fault;
    }
}

}  // namespace
}  // namespace tiltrix::sim
