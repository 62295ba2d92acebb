/*
 * Programs a project into the module's EEPROM and checks the result through the working registers.
 * WriteProject writes the cells and resets the module; ProgramAndCheck then compares the
 * registers, and the ProgramResult shared by both records how far the run got.
 */
#include "sequences/program_and_check.h"

#include "modulelink/sensor_protocol.h"
#include "sequences/sequence_pauses.h"

namespace tiltrix::sequences {
namespace {

// Project value i belongs to the i-th configuration register, which starts at kFirstConfigIndex in
// the image's register list.
std::uint8_t ProjectRegister(std::size_t i) {
    return kImageRegisters[kFirstConfigIndex + i];
}

bool WriteProject(SequenceLink& link, const ProjectValues& project,
                  const std::function<bool()>& abortRequested, ProgramResult& result) {
    if (!WriteRegister(link.module, link.form, kControlRegister, kControlEepromWriteEnable)) {
        return false;
    }
    for (std::size_t i = 0; i < project.size(); ++i) {
        // The callback is empty by default, and calling an empty std::function throws, so it is
        // tested first.
        if (abortRequested && abortRequested()) {
            // A module left writable would take stray writes into its EEPROM.
            result.aborted = true;
            WriteRegister(link.module, link.form, kControlRegister, kControlEepromWriteDisable);
            return false;
        }
        link.observer.OnProgress(i);
        if (!WriteRegister(link.module, link.form, EepromCellOf(ProjectRegister(i)), project[i])) {
            return false;
        }
        // Counted once the write went through: a failure at i = 3 leaves 3.
        result.cellsWritten = i + 1;
        link.clock.Sleep(kBetweenEepromCells);
    }
    if (!WriteRegister(link.module, link.form, kControlRegister, kControlEepromWriteDisable)) {
        return false;
    }
    // Writing the EEPROM leaves the working registers as they were; a soft reset loads the
    // cells just written, so that the check reads what was programmed.
    if (!WriteRegister(link.module, link.form, kControlRegister, kControlSoftReset)) return false;
    link.clock.Sleep(kBeforeProjectCheck);
    return true;
}

}  // namespace

ProgramResult ProgramAndCheck(SequenceLink& link, const ProjectValues& project,
                              const std::function<bool()>& abortRequested) {
    ProgramResult result;
    link.observer.OnStep(SequenceStep::Programming);
    // False stands for an abort as well as a failed exchange; result.aborted tells them apart.
    if (!WriteProject(link, project, abortRequested, result)) return result;
    if (abortRequested && abortRequested()) {
        result.aborted = true;
        return result;
    }

    link.observer.OnStep(SequenceStep::Checking);
    for (std::size_t i = 0; i < project.size(); ++i) {
        link.observer.OnProgress(i);
        const auto value = TryReadRegister(link.module, link.form, ProjectRegister(i));
        if (!value) return result;
        if (*value != project[i]) {
            // Tested before the count goes up, so later differences do not replace the first.
            if (result.errors == 0) {
                result.firstMismatch = RegisterMismatch{ProjectRegister(i), project[i], *value};
            }
            ++result.errors;
        }
    }
    // Reached when all registers have answered, even if some differ.
    result.answered = true;
    return result;
}

}  // namespace tiltrix::sequences
