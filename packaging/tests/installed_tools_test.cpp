/*
 * Checks the programs, menu entries and icons found in the installation folders. One suite runs
 * for each program and another for each windowed tool, whose id names both its desktop file and
 * its icon. A small parser reads a desktop file into a map and reports malformed lines as test
 * failures on the way; the map is then compared with the tool's own data. Outside checkers are
 * used only where they are installed, and the checks written here run without them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "installed_layout.h"
#include "packaging_test_support.h"

namespace tiltrix::packaging {

// Names the tool in test output instead of dumping its bytes.
void PrintTo(const WindowedTool& tool, std::ostream* out) {
    *out << tool.id;
}

namespace {

namespace fs = std::filesystem;

using DesktopEntry = std::map<std::string, std::string, std::less<>>;

// The main categories of the freedesktop menu; an entry needs one to show up in a menu.
constexpr std::string_view kMainCategories[] = {
    "AudioVideo;", "Audio;",  "Video;",   "Development;", "Education;", "Game;",   "Graphics;",
    "Network;",    "Office;", "Science;", "Settings;",    "System;",    "Utility;"};

// Strips spaces and tabs at both ends: for " a b " the first kept index is 1 and the last 3, which
// gives the three characters "a b". Blank text returns early, as there is no index to count from.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The [Desktop Entry] group as key and value; a key given twice is a fault.
DesktopEntry ReadDesktopEntry(const fs::path& path) {
    DesktopEntry entry;
    std::ifstream in(path);
    std::string line;
    std::string group;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            group = line;
            continue;
        }
        // Lines of other groups are passed over, so a Name or Exec in one of them neither replaces
        // the main one nor counts as given twice.
        if (group != "[Desktop Entry]") continue;
        // Only the first equals sign separates key and value; a value may contain more of them.
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            ADD_FAILURE() << path << ": not a key: " << line;
            continue;
        }
        // emplace leaves an existing key alone, so the first value is kept and the second only
        // reported.
        if (!entry.emplace(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))).second) {
            ADD_FAILURE() << path << ": key given twice: " << line;
        }
    }
    return entry;
}

// A missing key and an empty value both come back as an empty string, so the check on Comment
// refuses either.
std::string Value(const DesktopEntry& entry, std::string_view key) {
    const auto found = entry.find(key);
    return found == entry.end() ? std::string() : found->second;
}

class InstalledProgram : public ::testing::TestWithParam<std::string_view> {};

TEST_P(InstalledProgram, IsAFileInBinThatEveryUserMayRun) {
    const fs::path program = fs::path(kBinDir) / GetParam();
    ASSERT_TRUE(fs::is_regular_file(program)) << program;
    // status follows symbolic links, so these are the permissions of the program itself.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none)
        << program;
}

INSTANTIATE_TEST_SUITE_P(Suite, InstalledProgram, ::testing::ValuesIn(kPrograms),
                         [](const auto& test) { return TestName(test.param); });

class InstalledWindowedTool : public ::testing::TestWithParam<WindowedTool> {
protected:
    fs::path EntryPath() const {
        return fs::path(kDataDir) / "applications" / (std::string(GetParam().id) + ".desktop");
    }
    fs::path IconPath() const {
        return fs::path(kDataDir) / "icons/hicolor/scalable/apps" /
               (std::string(GetParam().id) + ".svg");
    }
};

TEST_P(InstalledWindowedTool, MenuEntryStartsTheProgramUnderItsNameAndIcon) {
    const WindowedTool& tool = GetParam();
    ASSERT_TRUE(fs::is_regular_file(EntryPath())) << EntryPath();
    const DesktopEntry entry = ReadDesktopEntry(EntryPath());
    const std::pair<std::string_view, std::string_view> expected[] = {{"Type", "Application"},
                                                                      {"Name", tool.name},
                                                                      {"Exec", tool.program},
                                                                      {"Icon", tool.id},
                                                                      {"Terminal", "false"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(Value(entry, key), value) << key;
    EXPECT_FALSE(Value(entry, "Comment").empty());
    // Without an Exec key this path is the bin folder itself, which is no regular file, so the
    // check fails then too.
    EXPECT_TRUE(fs::is_regular_file(fs::path(kBinDir) / Value(entry, "Exec")))
        << "Exec names no installed program";

    const std::string categories = Value(entry, "Categories");
    EXPECT_TRUE(categories.ends_with(';')) << categories;
    // Each category ends in a semicolon, and one is put in front of both texts so that only whole
    // names match: ";Qt;Utility;" contains ";Utility;", but "X-Audio;" does not count as "Audio;".
    EXPECT_TRUE(std::any_of(std::begin(kMainCategories), std::end(kMainCategories),
                            [&](std::string_view category) {
                                return (";" + categories).find(";" + std::string(category)) !=
                                       std::string::npos;
                            }))
        << "no main category in " << categories;
}

TEST_P(InstalledWindowedTool, MenuEntryPassesDesktopFileValidate) {
    // The entry has been checked by hand above, so a machine without the validator loses only this
    // stricter test.
    if (kDesktopFileValidate.empty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    const CommandResult result = RunChecker(kDesktopFileValidate, "", EntryPath());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "") << "hints and warnings count too";
}

TEST_P(InstalledWindowedTool, IconIsAScalableSvgNamedByTheId) {
    const std::string svg = ReadText(IconPath());
    ASSERT_FALSE(svg.empty()) << IconPath();
    // The svg element must be the very first thing in the file; an XML declaration or a comment
    // before it fails here.
    EXPECT_TRUE(svg.starts_with("<svg ")) << IconPath();
    EXPECT_NE(svg.find(R"(xmlns="http://www.w3.org/2000/svg")"), std::string::npos);
    EXPECT_NE(svg.find("viewBox="), std::string::npos) << "without a viewBox it cannot scale";
    // Left out rather than skipped when xmllint is missing, as the checks above have already
    // counted.
    if (!kXmllint.empty()) {
        const CommandResult result = RunChecker(kXmllint, "--noout", IconPath());
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
}

// Named after the tool's display name, with other characters turned into underscores; two names
// that differ only in those would clash.
INSTANTIATE_TEST_SUITE_P(Suite, InstalledWindowedTool, ::testing::ValuesIn(kWindowedTools),
                         [](const auto& test) { return TestName(test.param.name); });

}  // namespace
}  // namespace tiltrix::packaging
