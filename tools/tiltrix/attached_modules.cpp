/*
 * Groups the host's interfaces into modules by family and serial, finds one by its serial and
 * opens its interfaces into a ModuleDevice. FindAttachedModule lists the host afresh on each call.
 * The order of the interfaces is kept throughout, because an interface's place in the list becomes
 * its slot in OpenAttachedModule.
 */
#include "tools/tiltrix/attached_modules.h"

#include "modulelink/discovery.h"
#include "modulelink/sensor_protocol.h"

namespace tiltrix::cli {
std::vector<AttachedModule> ListAttachedModules(hid::HidHost& host) {
    std::vector<AttachedModule> modules;
    bool previousMatched = false;
    for (const auto& path : host.EnumerateInterfaces()) {
        auto probe = host.Open(path, hid::OpenMode::Query);
        const auto attributes = probe->Attributes();
        const char16_t* family = attributes ? ModuleFamily(*attributes, true) : nullptr;
        if (!family) {
            previousMatched = false;
            continue;
        }
        const std::u16string serial = ReadSerialNumber(*probe);
        // Only neighbours are joined: an interface without a family in between starts a new entry
        // even for the same serial. previousMatched also keeps back() from being called on an
        // empty list, and the size limit keeps the slots within kSpecialModeSlot.
        const bool sameModule = previousMatched && modules.back().serial == serial &&
                                modules.back().family == family &&
                                modules.back().interfaces.size() < kSpecialModeSlot + 1;
        if (!sameModule) modules.push_back({serial, family, {}});
        modules.back().interfaces.push_back(path);
        previousMatched = true;
    }
    return modules;
}

std::optional<AttachedModule> FindAttachedModule(hid::HidHost& host, const std::u16string& serial) {
    for (auto& attached : ListAttachedModules(host)) {
        if (attached.serial == serial) return attached;
    }
    return std::nullopt;
}

bool OpenAttachedModule(hid::HidHost& host, const AttachedModule& attached, ModuleDevice& module) {
    module.Drop();
    for (std::size_t slot = 0; slot < attached.interfaces.size(); ++slot) {
        auto device = host.Open(attached.interfaces[slot], hid::OpenMode::ReadWrite);
        // The last interface that gives its capabilities wins, which is the special-mode one when
        // it follows the joystick.
        if (const auto caps = device->Capabilities()) module.m_Caps = *caps;
        module.m_hDevice[slot] = std::move(device);
    }
    module.m_strFamily = attached.family;
    module.m_strSerial = attached.serial;
    module.m_bFound = !attached.interfaces.empty();
    hid::HidDevice* special = module.SpecialMode();
    return special && special->IsValid();
}

}  // namespace tiltrix::cli
