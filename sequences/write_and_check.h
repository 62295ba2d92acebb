#pragma once

#include <array>
#include <cstddef>

#include "regmodel/register_image.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

struct WriteCheckResult {
    // Every exchange went through. When not, the sequence stopped at the one that failed.
    bool answered = false;
    // The configuration registers read back, in image order from kFirstConfigIndex on; only
    // the first `checked` of them were read.
    std::array<std::uint8_t, kImageRegisterCount> readBack{};
    std::size_t checked = 0;
    int faults = 0;

    bool AllMatch() const { return answered && faults == 0; }
};

// Writes the configuration registers of the image into the working registers
// (kTargetImage) or the EEPROM (kTargetEeprom, followed by a soft reset; any other target
// writes nothing), waits two seconds, reads the working registers back and compares them,
// then ends the special mode. Steps: Writing, Written, WriteComplete, Checking, one
// OnRegisterChecked per register, CheckFinished, Finished.
WriteCheckResult WriteAndCheck(SequenceLink& link, const RegisterImage& image, int target);

}  // namespace tiltrix::sequences
