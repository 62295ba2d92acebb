#pragma once

#include <array>
#include <cstdint>

#include "regmodel/register_image.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

// A project: the values of the configuration registers 0x0B to 0x15, in that order.
using ProjectValues = std::array<std::uint8_t, kConfigRegisterCount>;

struct ProgramResult {
    // Every exchange went through. When not, the run stopped at the one that failed.
    bool answered = false;
    // Registers whose read-back differs from the project.
    int errors = 0;

    bool Ok() const { return answered && errors == 0; }
};

// The production run: EEPROM writing on, the project into the cells 0x2B to 0x35 with
// 50 ms after each, writing off, a soft reset, a second's pause, then all eleven working
// registers read back and compared (a difference does not stop the check, a lost answer
// does). Steps: Programming, OnProgress per cell, Checking, OnProgress per register.
ProgramResult ProgramAndCheck(SequenceLink& link, const ProjectValues& project);

}  // namespace tiltrix::sequences
