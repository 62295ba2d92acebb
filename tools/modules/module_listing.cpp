#include "tools/modules/module_listing.h"

#include <cstdio>
#include <string>

#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/session_claim.h"
#include "modulelink/utf8_text.h"
#include "platform/text/printable_text.h"

namespace tiltrix {
namespace {

// What a module names itself, as it may reach a terminal.
std::string Printable(std::u16string_view text) {
    return PrintableText(Utf8FromUtf16(text));
}

}  // namespace

void ListModules(hid::HidHost& host, Clock& clock, std::ostream& out) {
    ModuleDevice module;
    if (!FindModule(host, module, kRegwrightDiscovery)) {
        out << "No compatible device found\n";
        return;
    }
    out << "Compatible device found: " << Printable(module.m_strFamily) << ", serial "
        << Printable(module.m_strSerial) << "\n";
    out << "Report lengths: input " << std::to_string(module.m_Caps.inputReportLength)
        << ", output " << std::to_string(module.m_Caps.outputReportLength) << "\n";
    // A look, not a job: a module another program drives is not waited for.
    const auto claim = ClaimModuleSession(module, "tiltrix-modules", clock, {});
    if (claim.status == hid::SessionStatus::Busy) {
        // The holder names itself (a process's command name): printed as safely as a serial.
        out << PrintableText(ModuleInUseText(module.m_strSerial, claim.holder)) << "\n";
    } else if (claim.status == hid::SessionStatus::Held) {
        const std::uint8_t rangeBandwidth = ReadRegister(module, kRegwrightExchange, 0x14);
        EndSpecialMode(module, kRegwrightExchange);
        char value[8];
        std::snprintf(value, sizeof value, "0x%.2X", rangeBandwidth);
        out << "Register 0x14: " << value << "\n";
    } else {
        out << "The special-mode interface cannot be opened (check access rights).\n";
    }

    SerialList serials;
    ListModuleSerials(host, serials);
    for (const auto& serial : serials) {
        if (!serial.empty()) out << "Tiltrix module: " << Printable(serial) << "\n";
    }
}

}  // namespace tiltrix
