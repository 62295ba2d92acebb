// tiltrix list: the attached modules and whether they answer.
#include <chrono>

#include "modulelink/register_access.h"
#include "modulelink/session_claim.h"
#include "regmodel/config_registers.h"
#include "tools/tiltrix/attached_modules.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

struct ModuleState {
    bool answers = false;
    // Another program drives the module, so it was not asked; by whom, when known.
    bool inUse = false;
    std::optional<hid::SessionHolder> holder;
};

// One register read, as the register tool would start. A listing tells how things stand
// now, so a module in use is not waited for.
ModuleState Probe(CliContext& context, const AttachedModule& attached) {
    ModuleDevice module;
    if (!OpenAttachedModule(context.host(), attached, module)) return {};
    const auto claim =
        ClaimModuleSession(module, kProgramName, context.clock(), std::chrono::milliseconds(0));
    if (claim.status == hid::SessionStatus::Busy) return {false, true, claim.holder};
    if (claim.status != hid::SessionStatus::Held) return {};
    if (!TryReadRegister(module, kRegwrightExchange, kRangeBandwidthRegister)) return {};
    EndSpecialMode(module, kRegwrightExchange);
    return {true, false, std::nullopt};
}

std::string StateText(const ModuleState& state) {
    if (state.inUse) return InUseText(state.holder);
    return state.answers ? "answers" : "does not answer";
}

// "answers" is null for a module in use, and "inUse" tells by whom as far as known.
JsonObject ModuleJson(const AttachedModule& attached, const ModuleState& state) {
    JsonObject module;
    module.Add("serial", ToUtf8(attached.serial));
    module.Add("family", ToUtf8(attached.family));
    if (!state.inUse) return module.Add("answers", state.answers);
    module.AddNull("answers");
    JsonObject holder;
    if (state.holder && !state.holder->program.empty())
        holder.Add("program", state.holder->program);
    if (state.holder && state.holder->processId > 0) holder.Add("process", state.holder->processId);
    return module.Add("inUse", holder);
}

}  // namespace

int RunList(CliContext& context, const Invocation& invocation) {
    const auto modules = ListAttachedModules(context.host());
    std::vector<JsonObject> listed;
    for (const auto& attached : modules) {
        const ModuleState state = Probe(context, attached);
        if (invocation.json) {
            listed.push_back(ModuleJson(attached, state));
        } else if (!context.Out(PrintableText(attached.serial) + "  " + ToUtf8(attached.family) +
                                "  " + PrintableText(StateText(state)))) {
            return kExitIoError;
        }
    }
    if (invocation.json) context.Out(JsonEvent("list").Add("modules", listed).Text());
    return kExitOk;
}

}  // namespace tiltrix::cli
