/*
 * Tests the --version option at two levels: the parser directly, and the built program with its
 * exit code and both output streams. The last test sends the output to a full device to check that
 * main reports the failed write.
 */
#include "tools/tiltrix-sim/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulator/server/tests/sim_test_support.h"
#include "suite_version.h"
#include "tools/tiltrix-sim/tool_messages.h"

namespace tiltrix::simtool {
namespace {

using sim::test_support::RunProgram;
using sim::test_support::RunTool;

// Lets the tests write the words as a braced list, which a span cannot be made from here.
ParsedCommand Parse(std::vector<std::string> words) {
    return ParseCommandLine(words);
}

TEST(SimCommandLine, VersionIsAskedForAloneAndStartsNothing) {
    const ParsedCommand asked = Parse({"--version"});
    EXPECT_TRUE(asked.version);
    EXPECT_FALSE(asked.help || asked.serve || asked.control);

    // In both cases the extra word is the mistake, even when it repeats the option.
    for (const auto& words :
         std::vector<std::vector<std::string>>{{"--version", "list"}, {"--version", "--version"}}) {
        const ParsedCommand parsed = Parse(words);
        EXPECT_FALSE(parsed.version) << words[1];
        EXPECT_NE(parsed.error.find("--version takes no arguments"), std::string::npos)
            << parsed.error;
    }
    EXPECT_FALSE(Parse({"list"}).version);
}

TEST(SimCommandLine, TheProgramPrintsItsNameAndTheSuiteVersionOnOneLine) {
    const auto run = RunTool({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("tiltrix-sim ") + kSuiteVersion + "\n");
    EXPECT_EQ(run.err, "");

    // A usage error must leave standard output empty, so a script does not take the message for a
    // version.
    const auto wrong = RunTool({"--version", "now"});
    EXPECT_EQ(wrong.exitCode, kExitUsage);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("--version takes no arguments"), std::string::npos) << wrong.err;
}

#ifndef _WIN32
// What does not reach standard output is a failure, said on standard error. (/dev/full
// stands for a full disk; Windows has no such device.)
TEST(SimCommandLine, OutputThatCannotBeWrittenEndsWithAnError) {
    // The shell receives the program's path as $0, which spares quoting it inside the script, and
    // exec makes the exit code the program's own.
    const auto run =
        RunProgram("/bin/sh", {"-c", "exec \"$0\" --version > /dev/full", TILTRIX_SIM_PROGRAM});
    EXPECT_EQ(run.exitCode, kExitOutputFailed);
    EXPECT_NE(run.err.find("tiltrix-sim: cannot write standard output"), std::string::npos)
        << run.err;
}
#endif

}  // namespace
}  // namespace tiltrix::simtool
