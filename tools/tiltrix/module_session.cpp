/*
 * Turns a serial and the command's options into an open module, a claimed session or a loaded
 * configuration, and turns each failure into one message and an exit status. A command opens the
 * module first and then claims it, since the claim works on the open device. The functions that
 * give an optional write the exit status through `status` when they give nothing, so the caller
 * can return it at once. The Report functions print and return the status, which keeps the wording
 * and the code for a failure together.
 */
#include "tools/tiltrix/module_session.h"

#include <algorithm>
#include <variant>

#include "tools/tiltrix/attached_modules.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {

// On success `status` is left as the caller set it, so it means something only when nothing is
// returned.
std::optional<ModuleDevice> OpenModuleForCommand(CliContext& context, const std::string& serial,
                                                 int& status) {
    const auto attached = FindAttachedModule(context.host(), FromUtf8(serial));
    if (!attached) {
        context.Error("no module with the serial '" + PrintableText(serial) + "' is attached");
        status = kExitNoSuchModule;
        return std::nullopt;
    }
    ModuleDevice module;
    if (!OpenAttachedModule(context.host(), *attached, module)) {
        context.Error("module " + PrintableText(serial) +
                      " cannot be opened for reading and writing (check the access rights)");
        status = kExitIoError;
        return std::nullopt;
    }
    return module;
}

int ReportNoAnswer(CliContext& context, const std::string& serial) {
    context.Error("module " + PrintableText(serial) + ": Fail, " + kNoAnswerText);
    return kExitIoError;
}

std::chrono::milliseconds SessionWait(const Invocation& invocation) {
    // Only an absent option takes the default: a given 0 is kept and means no waiting.
    if (!invocation.waitBusySeconds) return kModuleSessionWait;
    // Fractions of a second count, to the nearest millisecond: 0.25 becomes 250 ms, and 0.0004
    // becomes 0 ms.
    return std::chrono::round<std::chrono::milliseconds>(
        std::chrono::duration<double>(*invocation.waitBusySeconds));
}

std::optional<ModuleSession> ClaimForCommand(CliContext& context, ModuleDevice& module,
                                             const std::string& serial,
                                             const Invocation& invocation, int& status) {
    // Ctrl+C ends the wait at its next pause, however long --wait-busy is.
    auto claim = ClaimModuleSession(module, kProgramName, context.clock(), SessionWait(invocation),
                                    [&context] { return !context.Interrupted(); });
    // Checked before the status is looked at, so an interrupt wins over both Held and Busy. Failed
    // is left out: a module that cannot hold a session is reported as not answering even if the
    // user interrupted as well.
    if (claim.status != hid::SessionStatus::Failed && context.Interrupted()) {
        // Nothing goes to a module once the user has given up, even one that just came free.
        status = ReportInterrupted(context, serial, claim);
        return std::nullopt;
    }
    switch (claim.status) {
        case hid::SessionStatus::Held:
            // Moves the session out of the local claim, so the caller owns it and decides how long
            // the module stays held.
            return std::move(claim.session);
        case hid::SessionStatus::Busy:
            status = ReportInUse(context, serial, claim.holder);
            return std::nullopt;
        case hid::SessionStatus::Failed:
            break;
    }
    status = ReportNoAnswer(context, serial);
    return std::nullopt;
}

std::string InterruptedText(const std::string& serial, const ModuleSessionClaim& claim) {
    // Only a busy claim names a holder. Any other status, such as a claim won just as the user
    // interrupted, gets the plain wording.
    const std::string before =
        claim.status == hid::SessionStatus::Busy
            ? PrintableText(ModuleInUseText(std::string_view(serial), claim.holder)) +
                  "; the wait for it was interrupted"
            : "module " + PrintableText(serial) + ": interrupted";
    return before + "; nothing was written to it";
}

int ReportInterrupted(CliContext& context, const std::string& serial,
                      const ModuleSessionClaim& claim) {
    context.Error(InterruptedText(serial, claim));
    return kExitInterrupted;
}

int ReportInUse(CliContext& context, const std::string& serial,
                const std::optional<hid::SessionHolder>& holder) {
    // The holder names itself: its name is printed as safely as a serial.
    context.Error(PrintableText(ModuleInUseText(std::string_view(serial), holder)));
    return kExitBusy;
}

std::optional<RegisterImage> LoadConfigFile(CliContext& context, const std::string& path,
                                            int& status, ConfigReading reading) {
    const auto read = ReadConfigValuesFile(path, reading);
    if (const auto* refusal = std::get_if<ConfigRefusal>(&read)) {
        context.Error(path + ": " + refusal->message);
        status = kExitIoError;
        return std::nullopt;
    }
    const auto& values = std::get<ConfigValues>(read);
    // Positions before kFirstConfigIndex keep their initial value, as the file has nothing for
    // them; the eleven values fill positions 2 to 12.
    RegisterImage image{};
    std::copy(values.begin(), values.end(), image.begin() + kFirstConfigIndex);
    status = kExitOk;
    return image;
}

ConfigReading ReadingOf(const Invocation& invocation) {
    return invocation.lenient ? ConfigReading::Lenient : ConfigReading::Strict;
}

}  // namespace tiltrix::cli
