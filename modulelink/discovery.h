#pragma once

#include <array>
#include <string>
#include <vector>

#include "modulelink/module_device.h"
#include "platform/hid/hid_host.h"

namespace tiltrix {

// Where a first-module tool takes the serial number from.
enum class SerialSource {
    ProbeAtEveryMatch,            // each matching interface's query handle
    SpecialModeSlotAtEveryMatch,  // slot 1 at each match, empty until slot 1 is filled
    SpecialModeSlotAfterScan,     // slot 1, once the scan is over
};

struct DiscoveryForm {
    bool acceptPointrix = true;
    SerialSource serialSource = SerialSource::ProbeAtEveryMatch;
};

inline constexpr DiscoveryForm kRegwrightDiscovery{true, SerialSource::ProbeAtEveryMatch};
inline constexpr DiscoveryForm kInclinoDiscovery{true, SerialSource::SpecialModeSlotAtEveryMatch};
inline constexpr DiscoveryForm kFlashlineDiscovery{true, SerialSource::SpecialModeSlotAfterScan};
inline constexpr DiscoveryForm kCalibrationDiscovery{true, SerialSource::ProbeAtEveryMatch};

// A serial number is kept in 16 UTF-16 units with the terminator.
inline constexpr std::size_t kMaxSerialUnits = 15;
// Slot k: the serial of the module whose first interface is at enumeration position k.
// It grows with the enumeration, so that every attached module has its slot.
using SerialList = std::vector<std::u16string>;

// "Tiltrix" or "Pointrix" for an interface of the modules' vendor, nothing for any other.
const char16_t* ModuleFamily(const hid::HidAttributes& attributes, bool acceptPointrix);

// The serial number text, cut to kMaxSerialUnits; empty when it cannot be read.
std::u16string ReadSerialNumber(hid::HidDevice& device);

// Takes the first module found: its first two matching interfaces fill slots 0 and 1, and
// family, capabilities and (per form) serial are that module's, whatever other modules are
// attached. Expects both slots empty. Returns m_bFound.
bool FindModule(hid::HidHost& host, ModuleDevice& module, const DiscoveryForm& form);

// Puts each Tiltrix module's serial into the slot of its first interface's position in the
// enumeration, making the list as long as the enumeration. Slots already filled are kept.
void ListModuleSerials(hid::HidHost& host, SerialList& serials);

// Opens the Tiltrix interfaces (and Pointrix ones when accepted) whose serial equals
// `serial` into the slots from 0 on, taking their capabilities. Returns whether any
// interface matched; when none did, the module is left as it was.
bool OpenModuleBySerial(hid::HidHost& host, const std::u16string& serial, ModuleDevice& module,
                        bool acceptPointrix = false);

}  // namespace tiltrix
