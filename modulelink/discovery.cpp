/*
 * Finds the modules among the host's HID interfaces, to open one or to list them all. The scans
 * open each interface in Query mode, check its vendor and product ids and use the serial number to
 * tell which interfaces belong to the same module. Only an interface that goes into a slot is
 * opened again for reading and writing. FindModule settles on the first module it meets, while
 * ListModuleSerials gathers the serials by which OpenModuleBySerial can open a particular one.
 */
#include "modulelink/discovery.h"

#include <algorithm>
#include <optional>

#include "modulelink/sensor_protocol.h"

namespace tiltrix {
namespace {

std::u16string SerialOfSlot(const ModuleDevice& module) {
    auto* special = module.SpecialMode();
    return special ? ReadSerialNumber(*special) : std::u16string();
}

bool IsModule(hid::HidDevice& probe, bool acceptPointrix) {
    const auto attributes = probe.Attributes();
    return attributes && ModuleFamily(*attributes, acceptPointrix) != nullptr;
}

}  // namespace

const char16_t* ModuleFamily(const hid::HidAttributes& attributes, bool acceptPointrix) {
    if (attributes.vendorId != kModuleVendorId) return nullptr;
    if (attributes.productId == kTiltrixProductId) return kTiltrixFamily;
    if (attributes.productId == kPointrixProductId && acceptPointrix) return kPointrixFamily;
    return nullptr;
}

std::u16string ReadSerialNumber(hid::HidDevice& device) {
    std::u16string serial = device.SerialNumber().value_or(std::u16string());
    // The text ends at the first zero unit, as it would in a zero-terminated buffer.
    serial.erase(std::find(serial.begin(), serial.end(), u'\0'), serial.end());
    // Comparisons therefore see at most 15 units, and a longer `serial` given to
    // OpenModuleBySerial matches nothing.
    if (serial.size() > kMaxSerialUnits) serial.resize(kMaxSerialUnits);
    return serial;
}

bool FindModule(hid::HidHost& host, ModuleDevice& module, const DiscoveryForm& form) {
    module.m_bFound = false;
    std::size_t nextSlot = 0;
    // The serial of the module in the slots. Its interfaces lie next to each other, so
    // another module's come before or after them; those are neither opened nor described.
    std::optional<std::u16string> heldSerial;
    for (const auto& path : host.EnumerateInterfaces()) {
        auto probe = host.Open(path, hid::OpenMode::Query);
        const auto attributes = probe->Attributes();
        const char16_t* family =
            attributes ? ModuleFamily(*attributes, form.acceptPointrix) : nullptr;
        if (!family) continue;
        const std::u16string probeSerial = ReadSerialNumber(*probe);
        // The optional keeps "no module yet" apart from "a module whose serial is empty": once an
        // empty serial is held, only interfaces that also give an empty one are accepted.
        if (heldSerial && *heldSerial != probeSerial) continue;
        while (nextSlot < module.m_hDevice.size() && module.m_hDevice[nextSlot]) ++nextSlot;
        // With the slots full the scan runs on but changes nothing, so family and capabilities
        // still belong to the interfaces in the slots.
        if (nextSlot == module.m_hDevice.size()) continue;

        heldSerial = probeSerial;
        module.m_strFamily = family;
        if (const auto caps = probe->Capabilities()) module.m_Caps = *caps;
        module.m_bFound = true;
        module.m_hDevice[nextSlot++] = host.Open(path, hid::OpenMode::ReadWrite);
        if (form.serialSource == SerialSource::ProbeAtEveryMatch) {
            module.m_strSerial = probeSerial;
        } else if (form.serialSource == SerialSource::SpecialModeSlotAtEveryMatch) {
            // At the first match slot 1 is still empty and so is the serial; the second match
            // supplies it.
            module.m_strSerial = SerialOfSlot(module);
        }
    }
    if (form.serialSource == SerialSource::SpecialModeSlotAfterScan) {
        module.m_strSerial = SerialOfSlot(module);
    }
    // True means that an interface matched; it does not tell whether opening it for reading and
    // writing succeeded.
    return module.m_bFound;
}

void ListModuleSerials(hid::HidHost& host, SerialList& serials) {
    const auto paths = host.EnumerateInterfaces();
    if (serials.size() < paths.size()) serials.resize(paths.size());
    for (std::size_t position = 0; position < paths.size(); ++position) {
        auto probe = host.Open(paths[position], hid::OpenMode::Query);
        // Pointrix modules are turned down here, so their serials are not added.
        if (!IsModule(*probe, false)) continue;
        const std::u16string serial = ReadSerialNumber(*probe);
        // A module's second interface carries a serial already in the list and is skipped: with
        // TX1 at positions 0 and 1, only slot 0 receives it.
        const bool known = std::find(serials.begin(), serials.end(), serial) != serials.end();
        if (serial.empty() || known) continue;
        serials[position] = serial;
    }
}

bool OpenModuleBySerial(hid::HidHost& host, const std::u16string& serial, ModuleDevice& module,
                        bool acceptPointrix) {
    // An unreadable serial also comes back empty, so without this check an empty request would
    // open any such module.
    if (serial.empty()) return false;
    std::size_t nextSlot = 0;
    bool matched = false;
    for (const auto& path : host.EnumerateInterfaces()) {
        auto probe = host.Open(path, hid::OpenMode::Query);
        if (!IsModule(*probe, acceptPointrix) || ReadSerialNumber(*probe) != serial) continue;
        matched = true;
        if (const auto caps = probe->Capabilities()) module.m_Caps = *caps;
        // Slots are filled from 0 whatever they held, unlike in FindModule, which passes over
        // filled ones. A match beyond the last slot is not opened but still counts as matched.
        if (nextSlot < module.m_hDevice.size()) {
            module.m_hDevice[nextSlot++] = host.Open(path, hid::OpenMode::ReadWrite);
        }
    }
    return matched;
}

}  // namespace tiltrix
