#pragma once

#include <cstdint>

#include "regmodel/register_image.h"
#include "regmodel/register_settings.h"

namespace tiltrix {

// Composes the image to write from the settings. register14 is the module's current
// register 0x14 (0 without a module): its bits 7..5 belong to the sensor and are carried
// over. Indices 0 and 1 are 0. The hexadecimal fields are parsed in register order from
// 0x0C on, so an empty field throws std::errc::invalid_argument (see ParseHexByte).
// Indices outside their lists are not checked (the controls never hold them): counters,
// hystereses, range and bandwidth go in as they are, an unknown interrupt mode adds nothing.
RegisterImage ComposeWriteImage(const RegisterSettings& settings, std::uint8_t register14);

// Shows the configuration registers of an image as settings. Codes that no list or radio
// offers (range 11, bandwidth 7, interrupt mode 11) keep the setting as it was. The write
// target is not part of the image and is left alone.
void ShowReadImage(const RegisterImage& image, RegisterSettings& settings);

}  // namespace tiltrix
