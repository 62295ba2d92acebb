#include "tools/tiltrix/module_session.h"

#include <algorithm>
#include <system_error>

#include "regmodel/config_file_reader.h"
#include "tools/tiltrix/attached_modules.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {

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
    if (!invocation.waitBusySeconds) return kModuleSessionWait;
    return std::chrono::round<std::chrono::milliseconds>(
        std::chrono::duration<double>(*invocation.waitBusySeconds));
}

std::optional<ModuleSession> ClaimForCommand(CliContext& context, ModuleDevice& module,
                                             const std::string& serial,
                                             const Invocation& invocation, int& status) {
    auto claim = ClaimModuleSession(module, kProgramName, context.clock(), SessionWait(invocation));
    switch (claim.status) {
        case hid::SessionStatus::Held:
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

int ReportInUse(CliContext& context, const std::string& serial,
                const std::optional<hid::SessionHolder>& holder) {
    // The holder names itself: its name is printed as safely as a serial.
    context.Error(PrintableText(ModuleInUseText(std::string_view(serial), holder)));
    return kExitBusy;
}

std::optional<RegisterImage> LoadConfigFile(CliContext& context, const std::string& path,
                                            int& status) {
    status = kExitIoError;
    std::optional<std::vector<std::u16string>> lines;
    try {
        lines = ReadConfigFileLines(path);
    } catch (const std::system_error& error) {
        context.Error(path + ": " + error.code().message());
        return std::nullopt;
    }
    if (!lines) {
        context.Error(path + ": the file cannot be opened");
        return std::nullopt;
    }
    const auto firstLines = lines->begin() + std::min<std::ptrdiff_t>(
                                                 static_cast<std::ptrdiff_t>(lines->size()),
                                                 static_cast<std::ptrdiff_t>(kConfigRegisterCount));
    const auto empty = std::find_if(lines->begin(), firstLines,
                                    [](const std::u16string& line) { return line.empty(); });
    if (empty != firstLines) {
        context.Error(path + ": line " + std::to_string(empty - lines->begin() + 1) +
                      " is empty; not a configuration file");
        return std::nullopt;
    }
    if (lines->size() < kConfigRegisterCount) {
        context.Error(path + ": holds " + std::to_string(lines->size()) +
                      " of the 11 register values; not a configuration file");
        return std::nullopt;
    }
    RegisterImage image{};
    ApplyConfigLines(*lines, image);
    status = 0;
    return image;
}

}  // namespace tiltrix::cli
