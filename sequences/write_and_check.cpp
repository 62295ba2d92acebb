/*
 * Puts a register image into the module, then reads the working registers back to see whether it
 * took. WriteAndCheck leaves the choice between registers and EEPROM cells to WriteConfiguration
 * and compares the same index range that was written. A failed exchange returns the result as
 * filled so far, with answered still false.
 */
#include "sequences/write_and_check.h"

#include "modulelink/sensor_protocol.h"
#include "regmodel/register_settings.h"
#include "sequences/sequence_pauses.h"

namespace tiltrix::sequences {
namespace {

// Stops at the first failed write; the registers written before it keep their new values.
bool WriteImageRegisters(SequenceLink& link, const RegisterImage& image) {
    for (std::size_t i = kFirstConfigIndex; i < kImageRegisters.size(); ++i) {
        if (!WriteRegister(link.module, link.form, kImageRegisters[i], image[i])) return false;
    }
    return true;
}

bool WriteEepromCells(SequenceLink& link, const RegisterImage& image) {
    if (!WriteRegister(link.module, link.form, kControlRegister, kControlEepromWriteEnable)) {
        return false;
    }
    link.clock.Sleep(kBetweenEepromCells);
    for (std::size_t i = kFirstConfigIndex; i < kImageRegisters.size(); ++i) {
        if (!WriteRegister(link.module, link.form, EepromCellOf(kImageRegisters[i]), image[i])) {
            return false;
        }
        // Also after the last cell, so that the reset does not come while that cell is still being
        // programmed.
        link.clock.Sleep(kBetweenEepromCells);
    }
    // The working registers take the cells' values only at a reset.
    if (!WriteRegister(link.module, link.form, kControlRegister, kControlSoftReset)) return false;
    link.clock.Sleep(kAfterEepromReset);
    return true;
}

bool WriteConfiguration(SequenceLink& link, const RegisterImage& image, int target) {
    if (target == kTargetImage) return WriteImageRegisters(link, image);
    if (target == kTargetEeprom) return WriteEepromCells(link, image);
    // Counts as success although nothing was sent, so the check still runs and shows how the
    // module differs from the image.
    return true;
}

}  // namespace

WriteCheckResult WriteAndCheck(SequenceLink& link, const RegisterImage& image, int target) {
    WriteCheckResult result;
    link.observer.OnStep(SequenceStep::Writing);
    if (!WriteConfiguration(link, image, target)) return result;
    link.observer.OnStep(SequenceStep::Written);

    link.clock.Sleep(kBeforeWriteCheck);
    link.observer.OnStep(SequenceStep::WriteComplete);
    link.clock.Sleep(kBeforeWriteCheck);
    link.observer.OnStep(SequenceStep::Checking);
    // Always the working registers, also after an EEPROM write: its reset loaded them from
    // the cells just written.
    for (std::size_t i = kFirstConfigIndex; i < kImageRegisters.size(); ++i) {
        const auto value = TryReadRegister(link.module, link.form, kImageRegisters[i]);
        // A lost third answer leaves checked at 2, and only those two entries of readBack mean
        // anything. A mere mismatch does not end the loop.
        if (!value) return result;
        const bool matches = *value == image[i];
        result.readBack[i] = *value;
        ++result.checked;
        if (!matches) ++result.faults;
        link.observer.OnRegisterChecked(i, *value, matches);
    }

    link.clock.Sleep(kAfterWriteCheck);
    link.observer.OnStep(SequenceStep::CheckFinished);
    link.clock.Sleep(kAfterWriteCheck);
    // Even when every register matched, a failure here keeps answered false, so AllMatch is false
    // and Finished is not announced.
    if (!EndSpecialMode(link.module, link.form)) return result;
    result.answered = true;
    link.observer.OnStep(SequenceStep::Finished);
    return result;
}

}  // namespace tiltrix::sequences
