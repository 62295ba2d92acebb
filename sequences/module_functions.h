#pragma once

#include <cstdint>

#include "regmodel/status_register.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

enum class SelfTestOutcome {
    Passed,      // bit 7 of register 0x09 set after the test
    Failed,      // the module answered with bit 7 clear
    NotStarted,  // the start could not be sent
    NoAnswer,    // started, but the status register was not read
};

// Self test 0: the start into the control register, 50 ms, then register 0x09. The
// control register is not written back.
SelfTestOutcome RunSelfTest(SequenceLink& link);

// The soft reset into the control register, then 250 ms while the working registers
// reload from the EEPROM. False when the reset could not be sent (no pause then).
bool SoftReset(SequenceLink& link);

}  // namespace tiltrix::sequences
