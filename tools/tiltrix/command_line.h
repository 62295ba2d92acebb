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
    std::optional<std::string> outFile;
    RecordFormat format = RecordFormat::Csv;
};

struct UsageError {
    std::string message;
};

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tiltrix::cli
