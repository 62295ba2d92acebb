/*
 * Runs shell commands for the packaging tests and turns what they print into something to compare.
 * Everything goes through RunCommand, which hands one line to the shell, so callers put each path
 * or word through ShellQuoted first. The help parser builds on both to list a program's commands
 * and options.
 */
#include "packaging_test_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "installed_layout.h"

namespace tiltrix::packaging {

CommandResult RunCommand(const std::string& commandLine) {
    CommandResult result;
    // The pipe carries standard output only; a caller that wants error messages adds 2>&1, as
    // RunChecker does.
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 256> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code, so the result keeps its initial one.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

// The options are not quoted, so the shell splits them into separate arguments; the checker and
// the file are, and may contain spaces.
CommandResult RunChecker(std::string_view checker, std::string_view options,
                         const std::filesystem::path& file) {
    return RunCommand(ShellQuoted(checker) + " " + std::string(options) + " " +
                      ShellQuoted(file.string()) + " 2>&1");
}

// Nothing is special between single quotes except the quote itself, which is written by closing,
// escaping and reopening: it's becomes 'it'\''s'.
std::string ShellQuoted(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::vector<HelpSynopsis> InstalledHelpSynopses(std::string_view program) {
    const CommandResult help =
        RunCommand(ShellQuoted((std::filesystem::path(kBinDir) / program).string()) + " --help");
    if (help.exitCode != 0) return {};
    // Captures the first word after the program and the rest of the line: "usage: tiltrix show
    // SERIAL [--eeprom]" gives the command show and the option --eeprom.
    const std::regex synopsisLine("^(?:usage:)?\\s+" + std::string(program) + " +(\\S+)(.*)$");
    const std::regex command("[a-z][a-z-]*");
    const std::regex option("--[a-z][a-z-]*");
    std::vector<HelpSynopsis> synopses;
    std::istringstream lines(help.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch words;
        if (!std::regex_match(line, words, synopsisLine)) continue;
        HelpSynopsis synopsis;
        std::string optionText = words[2];
        if (words[1].str().starts_with("--")) {
            // The first word is itself an option here, so the whole line is searched instead of
            // just the rest.
            optionText = line;
        } else if (std::regex_match(words[1].str(), command)) {
            synopsis.command = words[1];
        } else {
            continue;  // "tiltrix COMMAND --help": a placeholder, not a command
        }
        for (auto found = std::sregex_iterator(optionText.begin(), optionText.end(), option);
             found != std::sregex_iterator(); ++found) {
            synopsis.options.push_back(found->str());
        }
        synopses.push_back(std::move(synopsis));
    }
    return synopses;
}

// A file that cannot be opened reads as empty text, so callers check for that first.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TestName(std::string_view text) {
    std::string name(text);
    // The unsigned parameter matters: isalnum is undefined for negative values, which a plain char
    // can hold.
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
    return name;
}

}  // namespace tiltrix::packaging
