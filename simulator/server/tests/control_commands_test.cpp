/*
 * Sends request lines as text through the protocol's decoder into ControlCommands and checks the
 * answer lines, with no socket and no second process. The fixture adds one module, TX1, to a
 * roster on a simulated host. Both tests read the fault state back through a MODULES request
 * rather than from the roster, so the encoding of the list is covered as well.
 */
#include "simulator/server/control_commands.h"

#include <gtest/gtest.h>

#include "platform/test_clock.h"

namespace tiltrix::sim {
namespace {

class ControlCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(roster.Add("TX1", false).refusal); }

    // Text that does not decode fails the test without ending it; the empty Line returned then
    // lets the caller's comparisons go on.
    served::Line Ask(std::string_view text) {
        const auto request = served::DecodeLine(text);
        EXPECT_TRUE(request) << text;
        return request ? control.Handle(*request) : served::Line{};
    }
    std::string ListedFault() {
        const auto answer = Ask("MODULES 9");
        const auto modules = served::DecodeSummaries(answer.arguments);
        return modules && modules->size() == 1 ? modules->front().fault : "(no list)";
    }

    // The host, the roster and the control object take members declared above them, so this order
    // must stay.
    TestClock clock;
    SimulatedHidHost host{clock};
    ModuleRoster roster{host};
    StopSignal stop;
    ControlCommands control{roster, stop};
};

TEST_F(ControlCommandsTest, FaultRequestsTakeTheNewFormsAndTheListShowsThemInOneToken) {
    EXPECT_EQ(Ask("FAULT 1 TX1 slow 200-450"), served::OkLine(1));
    EXPECT_EQ(Ask("FAULT 2 TX1 drop 5"), served::OkLine(2));
    const auto listed = Ask("MODULES 3");
    ASSERT_EQ(listed.arguments.size(), served::kSummaryTokens);
    // The spaces travel as %20, since a plain space would split the fault text into several
    // arguments.
    EXPECT_EQ(listed.arguments.back(), "slow%20200-450%20+%20drop%205");
    EXPECT_EQ(ListedFault(), "slow 200-450 + drop 5");

    EXPECT_EQ(Ask("FAULT 4 TX1 slow 300"), served::OkLine(4));
    EXPECT_EQ(ListedFault(), "slow 300 + drop 5") << "a new delay replaces the old one";
    EXPECT_EQ(Ask("FAULT 5 TX1 none"), served::OkLine(5));
    EXPECT_EQ(ListedFault(), "none");
}

TEST_F(ControlCommandsTest, FaultRequestsThatNameNoFaultAreRefusedWithTheReason) {
    struct Case {
        const char* request;
        const char* reason;
    };
    const Case cases[] = {
        {"FAULT 1 TX1", "malformed FAULT request"},
        {"FAULT 1 TX1 slow", "slow takes the answer delay"},
        {"FAULT 1 TX1 slow 450-200", "MIN must not exceed MAX"},
        {"FAULT 1 TX1 slow 0-60001", "is no answer delay"},
        {"FAULT 1 TX1 drop 0", "is no drop interval"},
        {"FAULT 1 TX1 drop 5 6", "drop takes"},
        {"FAULT 1 TX1 sideways", "unknown fault"},
        {"FAULT 1 NOPE drop 5", "no module with serial number NOPE"},
    };
    for (const auto& c : cases) {
        const auto answer = Ask(c.request);
        EXPECT_EQ(answer.verb, served::verb::kError) << c.request;
        EXPECT_NE(served::ErrorReason(answer).find(c.reason), std::string::npos)
            << c.request << ": " << served::ErrorReason(answer);
    }
    // A refused request must leave the module's fault as it was.
    EXPECT_EQ(ListedFault(), "none");
}

}  // namespace
}  // namespace tiltrix::sim
