/*
 * Reads the register image from the module, and composes an image to write from settings plus, in
 * special mode, the module's own register 0x14.
 */
#include "sequences/read_image.h"

#include "regmodel/config_registers.h"
#include "regmodel/register_conversion.h"
#include "sequences/sequence_pauses.h"

namespace tiltrix::sequences {

std::optional<RegisterImage> ReadImage(SequenceLink& link) {
    RegisterImage image{};
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        const auto value = TryReadRegister(link.module, link.form, kImageRegisters[i]);
        if (!value) return std::nullopt;
        image[i] = *value;
    }
    // The image is given up when special mode cannot be ended, although all its registers were
    // read.
    if (!EndSpecialMode(link.module, link.form)) return std::nullopt;
    link.clock.Sleep(kAfterImageRead);
    return image;
}

std::optional<RegisterImage> ComposeWriteImageFromModule(SequenceLink& link,
                                                         const RegisterSettings& settings) {
    // Stays 0 outside special mode, where the module is not asked.
    std::uint8_t register14 = 0;
    if (link.module.SpecialMode()) {
        const auto value = TryReadRegister(link.module, link.form, kRangeBandwidthRegister);
        if (!value) return std::nullopt;
        register14 = *value;
    }
    return ComposeWriteImage(settings, register14);
}

}  // namespace tiltrix::sequences
