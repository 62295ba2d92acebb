// The manual pages of the command-line programs, as man shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "installed_layout.h"
#include "packaging_test_support.h"

namespace tiltrix::packaging {
namespace {

namespace fs = std::filesystem;

class InstalledManualPage : public ::testing::TestWithParam<std::string_view> {
protected:
    fs::path PagePath() const {
        return fs::path(kManDir) / "man1" / (std::string(GetParam()) + ".1");
    }

    // The page as plain text, as man prints it to a pipe.
    std::string Rendered() const {
        return RunCommand(ShellQuoted(kGroff) + " -man -Tascii -P-cbou " +
                          ShellQuoted(PagePath().string()) + " 2>/dev/null")
            .output;
    }
};

TEST_P(InstalledManualPage, IsSectionOneAndNamesItsProgramForWhatis) {
    const std::string page = ReadText(PagePath());
    ASSERT_FALSE(page.empty()) << PagePath();
    // Version and all: a page left unconfigured would show "@PROJECT_VERSION@".
    EXPECT_EQ(page.find('@'), std::string::npos) << "a placeholder is left in the page";
    const std::regex title(R"((^|\n)\.TH [^ ]+ 1 )");
    EXPECT_TRUE(std::regex_search(page, title)) << "no .TH of section 1";
    // whatis and apropos read "program \- description" from the line after .SH NAME.
    const std::string heading = "\n.SH NAME\n";
    const auto start = page.find(heading);
    ASSERT_NE(start, std::string::npos) << "no NAME section";
    std::string line = page.substr(start + heading.size());
    line = line.substr(0, line.find('\n'));
    std::erase(line, '\\');
    EXPECT_TRUE(line.starts_with(std::string(GetParam()) + " - ")) << line;
}

TEST_P(InstalledManualPage, GroffRendersItWithoutAWarning) {
    if (kGroff.empty()) GTEST_SKIP() << "groff is not installed";
    ASSERT_TRUE(fs::is_regular_file(PagePath())) << PagePath();
    const CommandResult result = RunChecker(kGroff, "-man -ww -z", PagePath());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "");
}

// A command or option that the program's help names and its page does not is a page that
// fell behind the program.
TEST_P(InstalledManualPage, DescribesEveryCommandAndOptionOfTheProgramsHelp) {
    if (kGroff.empty()) GTEST_SKIP() << "groff is not installed";
    const std::string page = Rendered();
    ASSERT_FALSE(page.empty()) << PagePath();
    const auto synopses = InstalledHelpSynopses(GetParam());
    ASSERT_FALSE(synopses.empty()) << GetParam() << " --help names no command";
    for (const HelpSynopsis& synopsis : synopses) {
        if (!synopsis.command.empty()) {
            // Each command has a subsection of its own, headed by its synopsis.
            const std::regex heading("(^|\\n)   " + synopsis.command + "( |\\n)");
            EXPECT_TRUE(std::regex_search(page, heading)) << "no subsection " << synopsis.command;
        }
        for (const std::string& option : synopsis.options) {
            EXPECT_NE(page.find(option), std::string::npos) << synopsis.command << " " << option;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, InstalledManualPage, ::testing::ValuesIn(kCommands),
                         [](const auto& test) { return TestName(test.param); });

}  // namespace
}  // namespace tiltrix::packaging
