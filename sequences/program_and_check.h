#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "regmodel/register_image.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

// A project: the values of the configuration registers 0x0B to 0x15, in that order.
using ProjectValues = std::array<std::uint8_t, kConfigRegisterCount>;

// The first register whose read-back differs from the project.
struct RegisterMismatch {
    std::uint8_t address = 0;
    std::uint8_t expected = 0;
    std::uint8_t read = 0;
};

struct ProgramResult {
    // Every exchange went through. When not, the run stopped at the one that failed.
    bool answered = false;
    // Registers whose read-back differs from the project.
    int errors = 0;
    std::optional<RegisterMismatch> firstMismatch;
    // The run was asked to stop and did, before the cell it was about to write or before
    // the check.
    bool aborted = false;
    // EEPROM cells written so far: between 1 and 10 the EEPROM holds a mix of two projects.
    std::size_t cellsWritten = 0;

    bool PartlyWritten() const { return cellsWritten > 0 && cellsWritten < kConfigRegisterCount; }

    bool Ok() const { return answered && errors == 0; }
};

// The production run: EEPROM writing on, the project into the cells 0x2B to 0x35 with
// 50 ms after each, writing off, a soft reset, a second's pause, then all eleven working
// registers read back and compared (a difference does not stop the check, a lost answer
// does). Steps: Programming, OnProgress per cell, Checking, OnProgress per register.
// `abortRequested` is asked before each cell and before the check; once it says yes the run
// turns EEPROM writing off and ends there.
ProgramResult ProgramAndCheck(SequenceLink& link, const ProjectValues& project,
                              const std::function<bool()>& abortRequested = {});

}  // namespace tiltrix::sequences
