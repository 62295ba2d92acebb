// Lists the modules attached to this machine, as the tools will find them.
#include <cstdio>
#include <string>

#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/session_claim.h"
#include "platform/clock.h"
#include "platform/hid/system_hid_host.h"

namespace {

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

}  // namespace

int main() {
    using namespace tiltrix;
    hid::SystemHidHost host;

    ModuleDevice module;
    if (!FindModule(host, module, kRegwrightDiscovery)) {
        std::puts("No compatible device found");
        return 0;
    }
    std::printf("Compatible device found: %s, serial %s\n", Narrow(module.m_strFamily).c_str(),
                Narrow(module.m_strSerial).c_str());
    std::printf("Report lengths: input %zu, output %zu\n", module.m_Caps.inputReportLength,
                module.m_Caps.outputReportLength);
    SystemClock clock;
    // A look, not a job: a module another program drives is not waited for.
    const auto claim = ClaimModuleSession(module, "tiltrix-modules", clock, {});
    if (claim.status == hid::SessionStatus::Busy) {
        std::printf("%s\n", ModuleInUseText(module.m_strSerial, claim.holder).c_str());
    } else if (claim.status == hid::SessionStatus::Held) {
        const std::uint8_t rangeBandwidth = ReadRegister(module, kRegwrightExchange, 0x14);
        EndSpecialMode(module, kRegwrightExchange);
        std::printf("Register 0x14: 0x%.2X\n", rangeBandwidth);
    } else {
        std::puts("The special-mode interface cannot be opened (check access rights).");
    }

    SerialList serials;
    ListModuleSerials(host, serials);
    for (const auto& serial : serials) {
        if (!serial.empty()) std::printf("Tiltrix module: %s\n", Narrow(serial).c_str());
    }
    return 0;
}
