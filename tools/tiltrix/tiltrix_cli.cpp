/*
 * Turns one argument list into an exit status. ParseCommandLine yields either a UsageError, which
 * is reported and ends the call with kExitUsage, or an Invocation. A version request is answered
 * before a help request, and both before the command is looked up and run; these results pass
 * through context.ExitStatus.
 */
#include "tools/tiltrix/tiltrix_cli.h"

#include <map>
#include <variant>

#include "suite_version.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/help_texts.h"

namespace tiltrix::cli {

int RunTiltrix(const std::vector<std::string>& arguments, CliContext& context) {
    const auto parsed = ParseCommandLine(arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        context.Error(error->message);
        return kExitUsage;
    }
    const auto& invocation = std::get<Invocation>(parsed);
    if (invocation.version) {
        context.Out(std::string("tiltrix ") + kSuiteVersion);
        return context.ExitStatus(kExitOk);
    }
    if (invocation.help) {
        context.OutBytes(invocation.command.empty() ? GeneralHelp()
                                                    : CommandHelp(invocation.command));
        return context.ExitStatus(kExitOk);
    }
    using Runner = int (*)(CliContext&, const Invocation&);
    static const std::map<std::string, Runner> kRunners{
        {"list", RunList},   {"show", RunShow},       {"write", RunWrite},
        {"save", RunSave},   {"program", RunProgram}, {"selftest", RunSelfTest},
        {"reset", RunReset}, {"record", RunRecord},   {"verify", RunVerify},
        {"wait", RunWait},
    };
    // A name missing from the table makes at() throw std::out_of_range, so a command the parser
    // accepts needs its entry above.
    return context.ExitStatus(kRunners.at(invocation.command)(context, invocation));
}

}  // namespace tiltrix::cli
