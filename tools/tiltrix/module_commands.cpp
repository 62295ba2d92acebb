// tiltrix selftest and tiltrix reset: the register tool's functions menu.
#include "sequences/module_functions.h"
#include "sequences/read_image.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// The line a functions-menu command ends with: the tool's own words, or its JSON.
void PrintOutcome(CliContext& context, const Invocation& invocation, const std::string& text,
                  bool ok) {
    // The plain text carries the verdict in its own words, so `ok` matters to the JSON alone.
    if (!invocation.json) {
        context.Out(text);
        return;
    }
    // The serial goes in as it was typed on the command line, while error messages pass it through
    // PrintableText first.
    context.Out(JsonEvent(invocation.command)
                    .Add("serial", invocation.operands[0])
                    .Add("outcome", ok ? "ok" : "fail")
                    .Text());
}

}  // namespace

// Opens, claims, tests, then reads the image. A test that ran and failed gives
// kExitPartialFailure, while one that could not start or got no answer gives kExitIoError, so a
// script can tell a bad module from a silent one.
int RunSelfTest(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;
    // Held until the function returns, so that the test and the closing read run under one claim.
    // It is declared after `module` and so is destroyed before the device it was claimed on.
    const auto session = ClaimForCommand(context, *module, serial, invocation, status);
    if (!session) return status;

    sequences::SequenceLink link{*module, kRegwrightExchange, context.clock(),
                                 sequences::SilentObserver()};
    switch (sequences::RunSelfTest(link)) {
        case sequences::SelfTestOutcome::NotStarted:
            context.Error("module " + PrintableText(serial) + ": could not start 'Self_Test_0'");
            return kExitIoError;
        case sequences::SelfTestOutcome::NoAnswer:
            return ReportNoAnswer(context, serial);
        case sequences::SelfTestOutcome::Failed:
            PrintOutcome(context, invocation, "Selftest failed", false);
            return kExitPartialFailure;
        case sequences::SelfTestOutcome::Passed:
            break;
    }
    // Printed before the read below: a module that falls silent afterwards has its pass on
    // standard output and still ends the command with the no-answer status.
    PrintOutcome(context, invocation, "Selftest successfully", true);
    // The window reads the module again after a passed test; so does this, so that the
    // module ends the special mode as it does there.
    if (!sequences::ReadImage(link)) return ReportNoAnswer(context, serial);
    return kExitOk;
}

int RunReset(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;
    const auto session = ClaimForCommand(context, *module, serial, invocation, status);
    if (!session) return status;

    sequences::SequenceLink link{*module, kRegwrightExchange, context.clock(),
                                 sequences::SilentObserver()};
    // The image is read only after a reset that succeeded, and the success line needs both. A
    // module that resets but cannot be read back is reported as not answering.
    if (!sequences::SoftReset(link) || !sequences::ReadImage(link)) {
        return ReportNoAnswer(context, serial);
    }
    PrintOutcome(context, invocation, "Soft reset done", true);
    return kExitOk;
}

}  // namespace tiltrix::cli
