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
};

struct UsageError {
    std::string message;
};

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tiltrix::cli
