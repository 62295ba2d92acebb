#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modulelink/module_device.h"
#include "platform/hid/hid_host.h"

namespace tiltrix::cli {

// One module as the host lists it: its interfaces (joystick first), family and serial.
struct AttachedModule {
    std::u16string serial;
    std::u16string family;
    std::vector<hid::InterfacePath> interfaces;
};

// Every Tiltrix and Pointrix module attached, in the host's order. A module's interfaces
// lie next to each other and share its serial; a module has at most two.
std::vector<AttachedModule> ListAttachedModules(hid::HidHost& host);

// The attached module with this serial, if any.
std::optional<AttachedModule> FindAttachedModule(hid::HidHost& host, const std::u16string& serial);

// Opens the module's interfaces into the slots, with the special-mode interface's report
// lengths, as a first-module tool holds its module. False when the special-mode interface
// cannot be opened for transfers.
bool OpenAttachedModule(hid::HidHost& host, const AttachedModule& attached, ModuleDevice& module);

}  // namespace tiltrix::cli
