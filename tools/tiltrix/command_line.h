#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tiltrix::cli {

enum class RecordFormat { Csv, Log };
// What a CSV line's time is: seconds since the first reading, or the wall clock's Unix time.
enum class RecordTime { SinceStart, Unix };

// record --out - : the readings go to standard output.
inline constexpr char kStandardOutputName[] = "-";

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
    // tiltrix --version
    bool version = false;
    // wait --timeout: how long to wait for a module; the default while when not given.
    std::optional<double> timeoutSeconds;
    RecordTime time = RecordTime::SinceStart;
    // Reads the configuration file as Flashline does instead of refusing what it misreads.
    bool lenient = false;
    // program --watch: stops once this many modules have had their run.
    std::optional<int> count;
    // program: one line per programmed module appended to this file.
    std::optional<std::string> resultsFile;

    bool operator==(const Invocation&) const = default;
};

struct UsageError {
    std::string message;

    bool operator==(const UsageError&) const = default;
};

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tiltrix::cli
