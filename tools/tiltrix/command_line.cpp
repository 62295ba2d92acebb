/*
 * Turns the typed arguments into an Invocation, or into a UsageError that says what is wrong.
 * ParseCommandLine first settles help and version, then looks up the command in kRules and walks
 * the remaining arguments, sorting them into operands and options. Each option is checked against
 * the command's rule before its value is read. What depends on the whole call comes last: the
 * operand count, then the checks of options against each other for program and record.
 */
#include "tools/tiltrix/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "tools/tiltrix/help_texts.h"

namespace tiltrix::cli {
namespace {

// As CommandRule::moreOperands: no upper limit.
constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

// What each command takes: its operands (and how many more it may take) and the options it
// accepts.
struct CommandRule {
    std::string_view name;
    std::size_t operands;
    std::set<std::string_view> options;
    std::size_t moreOperands = 0;
};

// An option missing from a command's set is refused for that command, even if another one takes
// it. A new option needs its entry here and its branch in ParseCommandLine, and a place in
// takesValue if a value follows it; without the branch it would be accepted and ignored. "help"
// has no entry, since it is handled before the lookup.
const CommandRule kRules[] = {
    {"list", 0, {"--json"}},
    {"show", 1, {"--json", "--wait-busy", "--eeprom"}},
    {"write", 2, {"--eeprom", "--wait-busy", "--json", "--lenient"}},
    {"save", 2, {"--wait-busy", "--json"}},
    {"program",
     1,
     {"--all", "--watch", "--wait-busy", "--json", "--lenient", "--results", "--count"},
     kAnyNumber},
    {"selftest", 1, {"--wait-busy", "--json"}},
    {"reset", 1, {"--wait-busy", "--json"}},
    {"record", 1, {"--seconds", "--out", "--format", "--time", "--json"}},
    {"verify", 2, {"--eeprom", "--json", "--wait-busy", "--lenient"}, kAnyNumber},
    {"wait", 0, {"--timeout", "--json"}, 1},
};

// A recording longer than a day, or a wait as long, is surely a typing error.
constexpr double kMaxSeconds = 24 * 60 * 60;
// More modules than any station holds in a shift; a larger count is a typing error.
constexpr int kMaxWatchCount = 1'000'000;

const CommandRule* RuleOf(std::string_view command) {
    for (const auto& rule : kRules) {
        if (rule.name == command) return &rule;
    }
    return nullptr;
}

// Adds the command's synopsis on a line of its own when there is one.
UsageError Wrong(const std::string& command, const std::string& reason) {
    const std::string synopsis = CommandSynopsis(command);
    return {reason + (synopsis.empty() ? "" : "\n" + synopsis)};
}

// The whole text must be the number: "1.5" passes, while "1.5s", " 2", "+2" and an empty text do
// not. from_chars also reads "inf" and "nan", which is why the value must be finite.
std::optional<double> ParseNumber(const std::string& text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Above 0 and up to 86400, the limit included.
std::optional<double> ParseSeconds(const std::string& text) {
    const auto value = ParseNumber(text);
    if (!value || *value <= 0 || *value > kMaxSeconds) return std::nullopt;
    return value;
}

// 0 is a wait too: --wait-busy tries once and says at once that the module is in use,
// --timeout looks once.
std::optional<double> ParseWaitSeconds(const std::string& text) {
    const auto value = ParseNumber(text);
    if (!value || *value < 0 || *value > kMaxSeconds) return std::nullopt;
    return value;
}

// What only the whole of a record call can tell.
std::variant<Invocation, UsageError> CheckRecord(Invocation invocation) {
    if (!invocation.seconds) return Wrong("record", "record needs --seconds N");
    if (invocation.time == RecordTime::Unix && invocation.format != RecordFormat::Csv) {
        return Wrong("record", "--time is for csv; a log line has its own time stamp");
    }
    // Leaving out --out and giving "-" mean the same here.
    const bool toStandardOutput = !invocation.outFile || *invocation.outFile == kStandardOutputName;
    if (invocation.json && toStandardOutput) {
        return Wrong("record", "--json needs --out FILE: the readings take standard output");
    }
    return invocation;
}

// Gives "1" for show, "at least 2" for verify and "0 to 1" for wait.
std::string OperandCountText(const CommandRule& rule) {
    const std::string least = std::to_string(rule.operands);
    if (rule.moreOperands == 0) return least;
    if (rule.moreOperands == kAnyNumber) return "at least " + least;
    return least + " to " + std::to_string(rule.operands + rule.moreOperands);
}

// Subtracts instead of adding the two limits, because operands + kAnyNumber would wrap around: for
// verify 2 + kAnyNumber is 1. The first comparison keeps the subtraction itself from going below
// zero.
bool OperandCountFits(const CommandRule& rule, std::size_t count) {
    return count >= rule.operands && count - rule.operands <= rule.moreOperands;
}

// A number too large for an int is refused by from_chars, one above the limit by the comparison.
std::optional<int> ParseCount(const std::string& text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 1 || value > kMaxWatchCount) {
        return std::nullopt;
    }
    return value;
}

// program FILE SERIAL...: the serials choose the modules, so --all and --watch cannot.
std::optional<UsageError> CheckProgramChoice(const Invocation& invocation) {
    const auto& operands = invocation.operands;
    const bool serials = operands.size() > 1;
    if (serials && (invocation.all || invocation.watch)) {
        return Wrong("program", "serials and --all or --watch do not go together");
    }
    // Needs at least the FILE operand, or begin() + 1 would lie past the end; the operand count is
    // checked before this is called. Each serial is searched for among those before it: in FILE A
    // B A the last A finds the first one and is refused. The texts are compared exactly as typed.
    for (auto serial = operands.begin() + 1; serial != operands.end(); ++serial) {
        if (std::find(operands.begin() + 1, serial, *serial) != serial) {
            return Wrong("program", "the serial " + *serial + " is given twice");
        }
    }
    if (invocation.count && !invocation.watch) return Wrong("program", "--count needs --watch");
    return std::nullopt;
}

}  // namespace

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& arguments) {
    Invocation invocation;
    if (arguments.empty()) return UsageError{"no command given; try 'tiltrix --help'"};
    const std::string& first = arguments[0];
    // Whatever follows a leading --help is ignored, while --version refuses more arguments.
    if (first == "--help" || first == "-h") {
        invocation.help = true;
        return invocation;
    }
    if (first == "--version") {
        if (arguments.size() > 1) return UsageError{"--version takes nothing more"};
        invocation.version = true;
        return invocation;
    }
    if (first == "help") {
        invocation.help = true;
        if (arguments.size() > 1) invocation.command = arguments[1];
        // "help --help" asks how help is used.
        if (invocation.command == "--help" || invocation.command == "-h") {
            invocation.command = "help";
        }
        // An empty command stands for the general help, so "help" alone is valid.
        const bool known = invocation.command.empty() || invocation.command == "help" ||
                           RuleOf(invocation.command) != nullptr;
        if (arguments.size() > 2 || !known) return UsageError{"help takes one known command"};
        return invocation;
    }
    const CommandRule* rule = RuleOf(first);
    if (!rule) return UsageError{"unknown command '" + first + "'; try 'tiltrix --help'"};
    invocation.command = first;

    // Arguments are taken from left to right, so the first wrong one is the one reported. When an
    // option is repeated, the later value replaces the earlier one.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Returns before the operands are counted, so "write --help" works without any. An error
        // further left is still reported first.
        if (argument == "--help" || argument == "-h") {
            invocation.help = true;
            return invocation;
        }
        // Only a leading "--" makes an option: "-" and "-x" are operands, while "--" alone is
        // looked up as an option and refused.
        if (argument.size() < 2 || argument.rfind("--", 0) != 0) {
            invocation.operands.push_back(argument);
            continue;
        }
        if (!rule->options.contains(argument)) {
            return Wrong(first, "'" + first + "' does not take " + argument);
        }
        const bool takesValue = argument == "--seconds" || argument == "--out" ||
                                argument == "--format" || argument == "--wait-busy" ||
                                argument == "--timeout" || argument == "--time" ||
                                argument == "--results" || argument == "--count";
        // Makes sure that every ++i below stays inside the arguments.
        if (takesValue && i + 1 == arguments.size()) {
            return Wrong(first, argument + " needs a value");
        }
        if (argument == "--json") invocation.json = true;
        if (argument == "--eeprom") invocation.eeprom = true;
        if (argument == "--all") invocation.all = true;
        if (argument == "--watch") invocation.watch = true;
        // `argument` still refers to the option after ++i, so the comparisons that follow do not
        // see the value. With "--out --json" the file is named "--json" and the json flag stays
        // unset.
        if (argument == "--out") invocation.outFile = arguments[++i];
        if (argument == "--lenient") invocation.lenient = true;
        if (argument == "--results") invocation.resultsFile = arguments[++i];
        if (argument == "--count") {
            // Nothing means the text was refused. arguments[i] is by now the value, which the
            // message quotes.
            invocation.count = ParseCount(arguments[++i]);
            if (!invocation.count) {
                return Wrong(first, "--count takes a whole number from 1 up to " +
                                        std::to_string(kMaxWatchCount) + ", not '" + arguments[i] +
                                        "'");
            }
        }
        if (argument == "--seconds") {
            invocation.seconds = ParseSeconds(arguments[++i]);
            if (!invocation.seconds) {
                return Wrong(first, "--seconds takes a number above 0 and up to 86400, not '" +
                                        arguments[i] + "'");
            }
        }
        if (argument == "--wait-busy") {
            invocation.waitBusySeconds = ParseWaitSeconds(arguments[++i]);
            if (!invocation.waitBusySeconds) {
                return Wrong(first, "--wait-busy takes seconds from 0 up to 86400, not '" +
                                        arguments[i] + "'");
            }
        }
        if (argument == "--timeout") {
            invocation.timeoutSeconds = ParseWaitSeconds(arguments[++i]);
            if (!invocation.timeoutSeconds) {
                return Wrong(first, "--timeout takes seconds from 0 up to 86400, not '" +
                                        arguments[i] + "'");
            }
        }
        if (argument == "--time") {
            const std::string& time = arguments[++i];
            if (time != "start" && time != "unix") {
                return Wrong(first, "--time is start or unix, not '" + time + "'");
            }
            invocation.time = time == "unix" ? RecordTime::Unix : RecordTime::SinceStart;
        }
        if (argument == "--format") {
            const std::string& format = arguments[++i];
            if (format != "csv" && format != "log") {
                return Wrong(first, "--format is csv or log, not '" + format + "'");
            }
            invocation.format = format == "csv" ? RecordFormat::Csv : RecordFormat::Log;
        }
    }
    // Can only be judged after the loop, as options and operands may be mixed in any order.
    if (!OperandCountFits(*rule, invocation.operands.size())) {
        return Wrong(first, "'" + first + "' takes " + OperandCountText(*rule) +
                                " operand(s), not " + std::to_string(invocation.operands.size()));
    }
    if (invocation.all && invocation.watch) {
        return Wrong(first, "--all and --watch do not go together");
    }
    // Runs after the count check, which guarantees the FILE operand that CheckProgramChoice skips.
    if (first == "program") {
        if (auto error = CheckProgramChoice(invocation)) return *error;
    }
    if (first == "record") return CheckRecord(std::move(invocation));
    return invocation;
}

}  // namespace tiltrix::cli
