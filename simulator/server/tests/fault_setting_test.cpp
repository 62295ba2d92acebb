/*
 * Runs fault words through ParseFault and, for accepted ones, back through FaultWords. A parse
 * gives either a setting or a mistake text, and one table covers each outcome. The limits of the
 * delay and of the drop interval are tried on both sides: the last value accepted in the first
 * table, the first one refused in the second.
 */
#include "simulator/server/fault_setting.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiltrix::sim {
namespace {

using std::chrono::milliseconds;
using Words = std::vector<std::string>;

TEST(FaultSetting, AcceptedFormsReadBackAsTheyWereTyped) {
    struct Case {
        Words words;
        FaultSetting setting;
        const char* shown;
    };
    // A single delay fills both ends of the range, so "slow 300" is held as 300 to 300. A range
    // with equal ends is therefore shown in the short form: 75-75 reads back as "slow 75".
    const Case cases[] = {
        {{"none"}, {kFaultNone}, "none"},
        {{"no-answer"}, {kFaultNoAnswer}, "no-answer"},
        {{"slow", "300"}, {kFaultSlow, milliseconds(300), milliseconds(300)}, "slow 300"},
        {{"slow", "200-450"}, {kFaultSlow, milliseconds(200), milliseconds(450)}, "slow 200-450"},
        {{"slow", "0-60000"}, {kFaultSlow, milliseconds(0), kMaxAnswerDelay}, "slow 0-60000"},
        {{"slow", "75-75"}, {kFaultSlow, milliseconds(75), milliseconds(75)}, "slow 75"},
        {{"drop", "1"}, {kFaultDrop, {}, {}, 1}, "drop 1"},
        {{"drop", "5"}, {kFaultDrop, {}, {}, 5}, "drop 5"},
        {{"drop", "1000000"}, {kFaultDrop, {}, {}, kMaxDropInterval}, "drop 1000000"},
        {{"selftest-fail"}, {kFaultSelfTestFail}, "selftest-fail"},
        {{"selftest-pass"}, {kFaultSelfTestPass}, "selftest-pass"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseFault(c.words);
        // The assertion comes before the dereferences below, which need a setting to be there.
        ASSERT_TRUE(parsed.setting) << c.shown << ": " << parsed.mistake;
        EXPECT_EQ(*parsed.setting, c.setting) << c.shown;
        EXPECT_EQ(FaultWords(*parsed.setting), c.shown);
    }
}

TEST(FaultSetting, MistakesSayWhatIsWrong) {
    struct Case {
        Words words;
        const char* mistake;
    };
    // Words are matched by case, so SLOW is unknown. A sign is refused even where the number would
    // be in range, as with +5, and the long row of nines must be refused rather than wrap round to
    // a small delay.
    const Case cases[] = {
        {{}, "no fault given: none, no-answer"},
        {{"sideways"},
         "unknown fault \"sideways\": none, no-answer, slow MS, slow MIN-MAX, drop N, "
         "selftest-fail or selftest-pass"},
        {{"SLOW", "5"}, "unknown fault \"SLOW\""},
        {{"slow"}, "slow takes the answer delay: 0 to 60000 milliseconds, or a range MIN-MAX"},
        {{"slow", "1", "2"}, "slow takes the answer delay"},
        {{"slow", "abc"}, "\"abc\" is no answer delay: 0 to 60000 milliseconds"},
        {{"slow", "-5"}, "\"-5\" is no answer delay"},
        {{"slow", "+5"}, "\"+5\" is no answer delay"},
        {{"slow", "60001"}, "\"60001\" is no answer delay"},
        {{"slow", "100-60001"}, "\"100-60001\" is no answer delay"},
        {{"slow", "99999999999999999999999"}, "is no answer delay"},
        {{"slow", "200-"}, "\"200-\" is no answer delay"},
        {{"slow", "-"}, "\"-\" is no answer delay"},
        {{"slow", "1-2-3"}, "\"1-2-3\" is no answer delay"},
        {{"slow", "450-200"}, "\"450-200\" is no delay range: MIN must not exceed MAX"},
        {{"drop"},
         "drop takes how often an answer is lost: N from 1 (every answer lost) to 1000000"},
        {{"drop", "5", "6"}, "drop takes how often"},
        {{"drop", "0"}, "\"0\" is no drop interval: N from 1"},
        {{"drop", "-3"}, "\"-3\" is no drop interval"},
        {{"drop", "2.5"}, "\"2.5\" is no drop interval"},
        {{"drop", "1000001"}, "\"1000001\" is no drop interval"},
        {{"none", "5"}, "only slow and drop take a further argument"},
        {{"no-answer", "300"}, "only slow and drop take a further argument"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseFault(c.words);
        EXPECT_FALSE(parsed.setting) << c.mistake;
        // Searching for a part lets a row give just the telling words of a long message.
        EXPECT_NE(parsed.mistake.find(c.mistake), std::string::npos)
            << "expected \"" << c.mistake << "\" in \"" << parsed.mistake << "\"";
    }
}

}  // namespace
}  // namespace tiltrix::sim
