#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tiltrix::cli {

enum class RecordFormat { Csv, Log };

// One call of tiltrix, as typed.
struct Invocation {
    std::string command;  // empty: the general help
    std::vector<std::string> operands;
    bool help = false;
    bool json = false;
    bool eeprom = false;
    bool all = false;
    bool watch = false;
    std::optional<double> seconds;
    // How long to wait for a module that another program drives; the short while when not
    // given.
    std::optional<double> waitBusySeconds;
    std::optional<std::string> outFile;
    RecordFormat format = RecordFormat::Csv;
    // Reads the configuration file as Flashline does instead of refusing what it misreads.
    bool lenient = false;
    // program --watch: stops once this many modules have had their run.
    std::optional<int> count;
    // program: one line per programmed module appended to this file.
    std::optional<std::string> resultsFile;
};

struct UsageError {
    std::string message;
};

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tiltrix::cli
