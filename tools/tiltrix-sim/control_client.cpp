/*
 * Sends one request to the running server and turns its answer into output and an exit code.
 * RunControlCommand makes a single call with a time limit; the values of an Ok answer go to
 * PrintOutput, which prints them in the form the command chose. Every other outcome is told
 * through Complain and ends with kExitFailure.
 */
#include "tools/tiltrix-sim/control_client.h"

#include <cstdio>

#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/socket_location.h"
#include "platform/text/decimal_text.h"
#include "tools/tiltrix-sim/tool_messages.h"

namespace tiltrix::simtool {
namespace {

using Answer = served::ServedConnection::Answer;

// Any token but the Pointrix one is shown as Tiltrix.
const char* FamilyName(const std::string& token) {
    return token == served::kPointrixFamilyToken ? "Pointrix" : "Tiltrix";
}

bool PrintModuleList(const std::vector<std::string>& values) {
    // The whole answer is decoded before the first line is printed, so one that cannot be decoded
    // leaves no partial list behind.
    const auto modules = served::DecodeSummaries(values);
    if (!modules) return false;
    for (const auto& module : *modules) {
        constexpr int kGravityDecimals = 3;
        const std::string line =
            module.serial + ' ' + FamilyName(module.family) + ' ' +
            std::string(module.plugged ? served::kPluggedToken : served::kUnpluggedToken) + ' ' +
            FixedDecimal(module.gravityX, kGravityDecimals) + ' ' +
            FixedDecimal(module.gravityY, kGravityDecimals) + ' ' +
            FixedDecimal(module.gravityZ, kGravityDecimals) + ' ' + module.fault;
        std::printf("%s\n", line.c_str());
    }
    return true;
}

bool PrintOutput(ControlCommand::Output output, const std::vector<std::string>& values) {
    switch (output) {
        case ControlCommand::Output::Nothing:
            return true;
        case ControlCommand::Output::Serial:
            if (values.size() != 1) return false;
            std::printf("%s\n", values[0].c_str());
            return true;
        case ControlCommand::Output::ModuleList:
            return PrintModuleList(values);
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return false;
}

}  // namespace

int RunControlCommand(const ControlCommand& command) {
    const auto location = served::ServedSocketLocation();
    const auto connection = served::ServedConnection::Open(location.socket);
    if (!connection) {
        // Said first, since it helps to explain the path named in the next message.
        if (location.detour) Complain(*location.detour);
        Complain("no simulator is running (no server answers at \"" + location.socket.string() +
                 "\")");
        return kExitFailure;
    }
    const Answer answer = connection->Call(command.request.verb, command.request.arguments,
                                           served::DeadlineAfter(served::kControlAnswerLimit));
    switch (answer.kind) {
        case Answer::Kind::Ok:
            // An Ok answer whose values do not fit the expected form still ends as a failure.
            if (PrintOutput(command.output, answer.values)) return kExitSuccess;
            Complain("the simulator's answer makes no sense");
            return kExitFailure;
        case Answer::Kind::Refused:
            // ErrorReason takes a whole line, so one is put together again around the values of
            // the refusal.
            Complain(served::ErrorReason({std::string(served::verb::kError), 0, answer.values}));
            return kExitFailure;
        case Answer::Kind::Cancelled:
        case Answer::Kind::Lost:
            break;
    }
    Complain("the simulator did not answer");
    return kExitFailure;
}

}  // namespace tiltrix::simtool
