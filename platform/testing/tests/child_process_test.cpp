#include "platform/testing/child_process.h"

#include <gtest/gtest.h>

namespace tiltrix::test_support {
namespace {

constexpr std::chrono::milliseconds kLimit{20000};

// Words with blanks, quotes and backslashes reach the program as they were given: on
// Windows they travel in one command line that the program's C library splits again.
TEST(ChildProcess, PassesEveryWordAsItWasAndCollectsBothOutputsAndTheStatus) {
    const std::vector<std::string> words{"plain",        "two words", "say \"hi\"", "ends\\",
                                         "dir\\ with\\", "a\\\\\"b",  "",           "\ttab"};
    std::vector<std::string> arguments{"exit", "7"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    ChildProcess child(TILTRIX_ECHO_WORDS, arguments);
    ASSERT_TRUE(child.Started());
    const auto ending = child.Wait(kLimit);
    ASSERT_TRUE(ending.has_value());
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 7);
    std::string expected;
    for (const auto& word : words) expected += "[" + word + "]\n";
    std::string output = child.Output();
    // A Windows program's standard output is text: its line ends come as CR LF.
    std::erase(output, '\r');
    EXPECT_EQ(output, expected);
    EXPECT_NE(child.Errors().find("to standard error"), std::string::npos);
}

TEST(ChildProcess, AProgramThatRunsOnIsSeenAndKilled) {
    ChildProcess child(TILTRIX_ECHO_WORDS, {"hang"});
    ASSERT_TRUE(child.AwaitOutput(
        [](const std::string& out) { return out.find("waiting") != std::string::npos; }, kLimit));
    EXPECT_FALSE(child.Wait(std::chrono::milliseconds(0)).has_value());
    child.Kill();
    const auto ending = child.Wait(kLimit);
    ASSERT_TRUE(ending.has_value());
    EXPECT_FALSE(ending->exited);
}

TEST(ChildProcess, AProgramThatIsNotThereDoesNotPassForOne) {
    ChildProcess child("/nonexistent/program", {});
    const auto ending = child.Wait(kLimit);
    ASSERT_TRUE(ending.has_value());
    EXPECT_NE(ending->status, 0);
    EXPECT_FALSE(child.AwaitOutput([](const std::string&) { return false; }, kLimit));
}

}  // namespace
}  // namespace tiltrix::test_support
