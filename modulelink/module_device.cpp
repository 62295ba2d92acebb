/*
 * Empties both slots and the ledger; family, serial, report lengths and m_bFound stay.
 */
#include "modulelink/module_device.h"

namespace tiltrix {

void ModuleDevice::Drop() {
    for (auto& handle : m_hDevice) handle.reset();
    m_Answers = {};
}

}  // namespace tiltrix
