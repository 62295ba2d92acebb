/*
 * Drives a ModuleRoster directly, on a simulated host and a test clock, so that no real time
 * passes. Most checks read the roster's own summaries: which serial numbers it chooses, what it
 * refuses, and how faults set one after another combine. The last test opens the module through
 * the host and times its answers, to show that the module behaves as the summary says.
 */
#include "simulator/server/module_roster.h"

#include <gtest/gtest.h>

#include "platform/test_clock.h"
#include "simulator/module_profile.h"

namespace tiltrix::sim {
namespace {

using std::chrono::milliseconds;

class ModuleRosterTest : public ::testing::Test {
protected:
    // An absent module gives a text that no expected fault equals, so a wrong serial number shows
    // up in the failure message.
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
    // An empty serial asks the roster to choose: 000001 is still free, and the next choice has to
    // pass over 000002.
    EXPECT_EQ(roster.Add("", false).serial, "TX000001");
    EXPECT_EQ(roster.Add("", true).serial, "TX000003");
    const auto summaries = roster.Summaries();
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[2].family, served::kPointrixFamilyToken);
    // Three modules with two interfaces each.
    EXPECT_EQ(host.EnumerateInterfaces().size(), 6u) << "added modules are plugged in";
}

TEST_F(ModuleRosterTest, RefusesWhatItCannotDo) {
    roster.Add("A", false);
    struct Case {
        const char* what;
        Refusal refusal;
        const char* reason;
    };
    // The calls run here, while the table is built, and the loop below only looks at their
    // results. The long serial is one character over the limit.
    const Case cases[] = {
        {"same serial", roster.Add("A", false).refusal, "exists already"},
        {"space", roster.Add("A B", false).refusal, "without spaces"},
        {"long", roster.Add(std::string(kMaxServedSerialLength + 1, 'L'), false).refusal,
         "printable"},
        {"unknown", roster.Unplug("B"), "no module with serial number B"},
        {"steep", roster.SetGravity("A", {0.0, 0.0, kMaxGravity * 2}), "limited"},
        {"bias", roster.SetBias("A", {-kMaxGravity * 2, 0.0, 0.0}), "limited"},
        {"fault of none", roster.SetFault("B", {kFaultNoAnswer}), "no module with serial number B"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.refusal) << c.what;
        EXPECT_NE(c.refusal->find(c.reason), std::string::npos) << c.what << ": " << *c.refusal;
    }
    // One module and no fault: the refused calls have changed nothing.
    EXPECT_EQ(roster.Summaries().size(), 1u);
    EXPECT_EQ(FaultOf("A"), "none");
}

TEST_F(ModuleRosterTest, TheServerHoldsABoundedNumberOfModules) {
    for (std::size_t i = 0; i < kMaxServedModules; ++i) {
        // The loop fills the roster exactly to its limit, so the Add after it is the first one too
        // many.
        ASSERT_FALSE(roster.Add("", false).refusal);
    }
    EXPECT_TRUE(roster.Add("", false).refusal);
}

FaultSetting Slow(int shortest, int longest) {
    return {kFaultSlow, milliseconds(shortest), milliseconds(longest)};
}

FaultSetting Drop(std::uint32_t every) {
    return {kFaultDrop, {}, {}, every};
}

TEST_F(ModuleRosterTest, FaultsCombineAndShowAsTheyWereSet) {
    roster.Add("A", false);
    struct Step {
        FaultSetting fault;
        const char* shown;
    };
    // The steps build on one another. A new slow or drop replaces the earlier one of its kind.
    // no-answer displaces both, and a later drop displaces no-answer; the failing self-test stays
    // beside them until selftest-pass or none.
    const Step steps[] = {
        {Slow(200, 200), "slow 200"},
        {{kFaultSelfTestFail}, "slow 200 + selftest-fail"},
        {Slow(200, 450), "slow 200-450 + selftest-fail"},
        {Drop(5), "slow 200-450 + drop 5 + selftest-fail"},
        {Drop(1), "slow 200-450 + drop 1 + selftest-fail"},
        {{kFaultNoAnswer}, "no-answer + selftest-fail"},
        {{kFaultSelfTestPass}, "no-answer"},
        {Drop(3), "drop 3"},
        {Slow(0, 60000), "slow 0-60000 + drop 3"},
        {{kFaultNone}, "none"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(roster.SetFault("A", step.fault), std::nullopt);
        EXPECT_EQ(FaultOf("A"), step.shown) << step.shown;
    }
}

// What the roster shows is what the module does: a drop set beside a slow answer goes on
// counting while other faults come and go, and none gives prompt answers again.
TEST_F(ModuleRosterTest, CombinedFaultsActOnTheModule) {
    roster.Add("A", false);
    // The second interface is the one that takes register requests.
    auto device = host.Open(host.EnumerateInterfaces().at(1), hid::OpenMode::ReadWrite);
    std::vector<std::uint8_t> answer(kSpecialModeInputLength);
    // No measured delay can be negative.
    constexpr long kLost = -1;
    // Per request, how many milliseconds its answer took.
    const auto exchange = [&](int requests) {
        std::vector<long> delays;
        for (int i = 0; i < requests; ++i) {
            const auto start = clock.Now();
            device->Write(std::vector<std::uint8_t>{0x00, 0x82, 0x80});
            const bool answered =
                device->Read(answer, milliseconds(300)).status == hid::ReadStatus::Ok;
            delays.push_back(answered ? static_cast<long>((clock.Now() - start) / milliseconds(1))
                                      : kLost);
            // Moves past the read's limit, so that one request's answer cannot reach into the
            // next.
            clock.Advance(milliseconds(300));
        }
        return delays;
    };
    roster.SetFault("A", Drop(2));
    roster.SetFault("A", Slow(40, 40));
    // Drop 2 loses the second of every two answers, here request 2.
    EXPECT_EQ(exchange(3), (std::vector<long>{40, kLost, 40}));
    roster.SetFault("A", {kFaultSelfTestFail});
    // These are requests 4 and 5. Had the new fault restarted the count, the order would be 40
    // first and then the loss.
    EXPECT_EQ(exchange(2), (std::vector<long>{kLost, 40})) << "the drop goes on counting";
    roster.SetFault("A", {kFaultNone});
    // Request 6 would have been lost if the drop were still in force.
    EXPECT_EQ(exchange(2), (std::vector<long>{0, 0}));
}

}  // namespace
}  // namespace tiltrix::sim
