// tiltrix list: the attached modules and whether they answer.
#include "modulelink/register_access.h"
#include "regmodel/config_registers.h"
#include "tools/tiltrix/attached_modules.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// One register read, as the register tool would start.
bool Answers(CliContext& context, const AttachedModule& attached) {
    ModuleDevice module;
    if (!OpenAttachedModule(context.host(), attached, module)) return false;
    if (!TryReadRegister(module, kRegwrightExchange, kRangeBandwidthRegister)) return false;
    EndSpecialMode(module, kRegwrightExchange);
    return true;
}

}  // namespace

int RunList(CliContext& context, const Invocation& invocation) {
    const auto modules = ListAttachedModules(context.host());
    std::string json = "[";
    for (const auto& attached : modules) {
        const bool answers = Answers(context, attached);
        const std::string serial = ToUtf8(attached.serial);
        const std::string family = ToUtf8(attached.family);
        if (invocation.json) {
            if (json.size() > 1) json += ",";
            json += "{\"serial\":" + JsonString(serial) + ",\"family\":" + JsonString(family) +
                    ",\"answers\":" + (answers ? "true" : "false") + "}";
        } else {
            context.Out(serial + "  " + family + "  " + (answers ? "answers" : "does not answer"));
        }
    }
    if (invocation.json) context.Out(json + "]");
    return kExitOk;
}

}  // namespace tiltrix::cli
