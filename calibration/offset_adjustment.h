#pragma once

#include "calibration/calibration_registers.h"
#include "modulelink/module_device.h"
#include "platform/clock.h"

namespace tiltrix::calibration {

enum class AxisOutcome {
    Finished,     // inside its window, or corrected once from far above it; copied to EEPROM
    NotSettled,   // still outside its window after kMaxMeasurements; the working registers
                  // got their offset back and the EEPROM kept its cells
    ModuleSilent  // an exchange failed; nothing further was sent
};

// Far more measurements than a sensor lying still ever needs (it settles within three);
// reached only when the module is moved, not flat, or its readings make no sense.
inline constexpr int kMaxMeasurements = 32;

// The correction for a reading `d` counts off the target: the offset steps to subtract.
// Offsets move a reading by 8 counts a step at +/-2 g, so a step is d / 8 taken towards
// minus infinity, and readings 5 to 7 away move by one.
struct OffsetCorrection {
    int step;         // floor(d / 8)
    int offsetDelta;  // what is added to the offset
};
OffsetCorrection CorrectionFor(int deviation);
// Whether a reading counts as on target: within 4 counts of it.
bool OnTarget(int reading, int target);

// Brings one axis's reading to its target through its offset registers, then copies the
// two registers into their EEPROM cells. Expects the EEPROM write-enabled by the caller
// (it enables it again itself). Uses Calibration's exchange on slot 1 and stops at the
// first exchange that fails. An axis that does not settle gets back the offset it had
// when the call began, so that no half-way correction is left for a later copy of the
// register (a gain stored in the EEPROM takes the offset's low bits along).
AxisOutcome AdjustAxis(ModuleDevice& module, Clock& clock, const AxisRow& axis);

}  // namespace tiltrix::calibration
