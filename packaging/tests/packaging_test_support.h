#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the packaging tests share: running the checkers and programs they try the installed
// files with, and reading those files.
namespace tiltrix::packaging {

struct CommandResult {
    int exitCode = -1;  // -1: did not end normally
    std::string output;
};

// Runs a command line in sh and collects its standard output.
CommandResult RunCommand(const std::string& commandLine);

// Runs a checker on one file, stdout and stderr together.
CommandResult RunChecker(std::string_view checker, std::string_view options,
                         const std::filesystem::path& file);

// `word` as one word of a command line, whatever it holds.
std::string ShellQuoted(std::string_view word);

// One synopsis line of a program's --help: the command it is about (empty for the program's
// own options, "tiltrix --version") and the options it names.
struct HelpSynopsis {
    std::string command;
    std::vector<std::string> options;
};

// The synopsis lines of the installed program's --help: those that start, after "usage:" or
// an indent, with the program's name. Empty when the program gives no help.
std::vector<HelpSynopsis> InstalledHelpSynopses(std::string_view program);

// The whole file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// `text` with everything but letters and digits made '_', for a test's name.
std::string TestName(std::string_view text);

}  // namespace tiltrix::packaging
