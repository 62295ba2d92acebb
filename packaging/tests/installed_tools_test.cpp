#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "installed_layout.h"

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
        if (group != "[Desktop Entry]") continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            ADD_FAILURE() << path << ": not a key: " << line;
            continue;
        }
        if (!entry.emplace(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))).second) {
            ADD_FAILURE() << path << ": key given twice: " << line;
        }
    }
    return entry;
}

std::string Value(const DesktopEntry& entry, std::string_view key) {
    const auto found = entry.find(key);
    return found == entry.end() ? std::string() : found->second;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a checker on one file, stdout and stderr together.
CommandResult RunChecker(std::string_view checker, std::string_view options, const fs::path& file) {
    const std::string command =
        "'" + std::string(checker) + "' " + std::string(options) + " '" + file.string() + "' 2>&1";
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        result.output += buffer.data();
    }
    const int status = pclose(pipe);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

std::string TestName(std::string_view text) {
    std::string name(text);
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
    return name;
}

class InstalledProgram : public ::testing::TestWithParam<std::string_view> {};

TEST_P(InstalledProgram, IsAFileInBinThatEveryUserMayRun) {
    const fs::path program = fs::path(kBinDir) / GetParam();
    ASSERT_TRUE(fs::is_regular_file(program)) << program;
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
    EXPECT_TRUE(fs::is_regular_file(fs::path(kBinDir) / Value(entry, "Exec")))
        << "Exec names no installed program";

    const std::string categories = Value(entry, "Categories");
    EXPECT_TRUE(categories.ends_with(';')) << categories;
    EXPECT_TRUE(std::any_of(std::begin(kMainCategories), std::end(kMainCategories),
                            [&](std::string_view category) {
                                return (";" + categories).find(";" + std::string(category)) !=
                                       std::string::npos;
                            }))
        << "no main category in " << categories;
}

TEST_P(InstalledWindowedTool, MenuEntryPassesDesktopFileValidate) {
    if (kDesktopFileValidate.empty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    const CommandResult result = RunChecker(kDesktopFileValidate, "", EntryPath());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "") << "hints and warnings count too";
}

TEST_P(InstalledWindowedTool, IconIsAScalableSvgNamedByTheId) {
    const std::string svg = ReadText(IconPath());
    ASSERT_FALSE(svg.empty()) << IconPath();
    EXPECT_TRUE(svg.starts_with("<svg ")) << IconPath();
    EXPECT_NE(svg.find(R"(xmlns="http://www.w3.org/2000/svg")"), std::string::npos);
    EXPECT_NE(svg.find("viewBox="), std::string::npos) << "without a viewBox it cannot scale";
    if (!kXmllint.empty()) {
        const CommandResult result = RunChecker(kXmllint, "--noout", IconPath());
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, InstalledWindowedTool, ::testing::ValuesIn(kWindowedTools),
                         [](const auto& test) { return TestName(test.param.name); });

}  // namespace
}  // namespace tiltrix::packaging
