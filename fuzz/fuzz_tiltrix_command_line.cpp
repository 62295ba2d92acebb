// tiltrix's command line: any words. Each gives exactly one outcome, and the same one each
// time: a refusal that says why, the help, the version, or a call of a known command with
// the operands and option values it allows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "tools/tiltrix/command_line.h"
#include "tools/tiltrix/help_texts.h"

using tiltrix::fuzz::Check;
namespace cli = tiltrix::cli;

namespace {

// Seconds as the options allow them: a finite number, never below 0, at most a day.
bool WithinADay(const std::optional<double>& seconds) {
    return !seconds || (*seconds >= 0 && *seconds <= 24 * 60 * 60);
}

void CheckCall(const cli::Invocation& call) {
    Check(!cli::CommandSynopsis(call.command).empty() && call.command != "help",
          "a call names a known command");
    Check(WithinADay(call.seconds) && WithinADay(call.waitBusySeconds) &&
              WithinADay(call.timeoutSeconds),
          "every time given is from 0 to a day");
    Check(!call.seconds || *call.seconds > 0, "a recording lasts");
    Check(call.command != "record" || call.seconds.has_value(), "a recording has its length");
    Check(!(call.all && call.watch), "--all and --watch never together");
    Check(call.time == cli::RecordTime::SinceStart || call.format == cli::RecordFormat::Csv,
          "wall-clock time only in csv");
    for (const auto& operand : call.operands) {
        Check(operand.size() < 2 || !operand.starts_with("--"), "no option is taken as an operand");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto words =
        tiltrix::fuzz::ArgumentWords(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto parsed = cli::ParseCommandLine(words);
    Check(parsed == cli::ParseCommandLine(words), "the same words give the same outcome");

    if (const auto* refusal = std::get_if<cli::UsageError>(&parsed)) {
        Check(!refusal->message.empty(), "a refusal says why");
        return 0;
    }
    const auto& call = std::get<cli::Invocation>(parsed);
    const bool runs = !call.help && !call.version;
    Check(int{call.help} + int{call.version} + int{runs} == 1,
          "a command line gives exactly one outcome");
    if (call.help) {
        Check(call.command.empty() || !cli::CommandHelp(call.command).empty(),
              "help is asked of a command that has one");
    } else if (call.version) {
        Check(words.size() == 1, "--version stands alone");
    } else {
        CheckCall(call);
    }
    return 0;
}
