/*
 * Starts the sensor's self test or soft reset through the control register and sleeps on the
 * link's clock until it is done.
 */
#include "sequences/module_functions.h"

#include "modulelink/sensor_protocol.h"
#include "sequences/sequence_pauses.h"

namespace tiltrix::sequences {
SelfTestOutcome RunSelfTest(SequenceLink& link) {
    if (!WriteRegister(link.module, link.form, kControlRegister, kControlSelfTest0)) {
        return SelfTestOutcome::NotStarted;
    }
    link.clock.Sleep(kSelfTestDuration);
    const auto status = TryReadRegister(link.module, link.form, kStatusRegister);
    if (!status) return SelfTestOutcome::NoAnswer;
    // Just bit 7 decides; a status of 0x7F, with the other bits set, is still a failure.
    return (*status & kSelfTestPassedBit) != 0 ? SelfTestOutcome::Passed : SelfTestOutcome::Failed;
}

bool SoftReset(SequenceLink& link) {
    if (!WriteRegister(link.module, link.form, kControlRegister, kControlSoftReset)) return false;
    link.clock.Sleep(kSoftResetDuration);
    return true;
}

}  // namespace tiltrix::sequences
