#pragma once

#include <optional>

#include "regmodel/register_image.h"
#include "regmodel/register_settings.h"
#include "sequences/sequence_link.h"

namespace tiltrix::sequences {

// The thirteen registers of the image, then the end of the special mode and a pause of
// 100 ms. Nothing when an exchange fails: the sequence stops there, without the pause.
std::optional<RegisterImage> ReadImage(SequenceLink& link);

// The image to write, composed from the settings and the sensor's own bits 7..5 of register
// 0x14 as read now. Without a special-mode handle there is nothing to carry over and the
// bits are 0; a module that holds the handle but does not answer gives nothing. Throws
// std::errc::invalid_argument on an empty hexadecimal field, after the read.
std::optional<RegisterImage> ComposeWriteImageFromModule(SequenceLink& link,
                                                         const RegisterSettings& settings);

}  // namespace tiltrix::sequences
