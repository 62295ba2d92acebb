/*
 * Packs the settings into the configuration registers of an image and unpacks them again.
 * Composing or-s shifted indices and check bits into four registers and parses the seven text
 * fields into the others; showing takes the same registers apart with the same shift constants, so
 * a layout change there moves both directions together. Both reach a register by its number
 * through At. Bits 7..5 of register 0x14 have no setting, so a caller that composes again after
 * showing must supply them again.
 */
#include "regmodel/register_conversion.h"

#include "regmodel/config_registers.h"
#include "regmodel/hex_byte.h"

namespace tiltrix {
namespace {

// Register 0x0B
constexpr unsigned kEnableLgBit = 0x01;
constexpr unsigned kEnableHgBit = 0x02;
constexpr unsigned kCounterLgShift = 2;
constexpr unsigned kCounterHgShift = 4;
constexpr unsigned kIntModeShift = kInterruptModeShift;
constexpr unsigned kIntModeWithoutSetting = 3;
// Register 0x11
constexpr unsigned kLgHystShift = 0;
constexpr unsigned kHgHystShift = 3;
constexpr unsigned kAnyMotionDurShift = 6;
// Register 0x14
constexpr unsigned kSensorOwnedBits = 0xE0;
constexpr unsigned kRangeShift = 3;
constexpr unsigned kBandwidthShift = 0;
constexpr unsigned kRangeWithoutSetting = 3;
constexpr unsigned kBandwidthWithoutSetting = 7;
// Register 0x15: bit 7 is always written set, bits 5..0 clear.
constexpr unsigned kAdvancedInterruptFixedBits = 0x80;
constexpr unsigned kEnableAdvIntBit = 0x40;

constexpr unsigned kTwoBits = 0x03;
constexpr unsigned kThreeBits = 0x07;

// Shifts before masking, so the mask is right-aligned: 0x4A with shift 3 and mask 0x07 gives 9 & 7
// = 1.
unsigned Field(std::uint8_t value, unsigned shift, unsigned mask) {
    return (static_cast<unsigned>(value) >> shift) & mask;
}

// Unsigned, so that an out-of-list value is or-ed in as its bit pattern.
unsigned Shifted(int index, unsigned shift) {
    // Nothing limits the index to its field: 4 in the two-bit field at shift 2 becomes 0x10, which
    // is the lowest bit of the field at shift 4. Callers must keep indices within their lists.
    return static_cast<unsigned>(index) << shift;
}

// Only the exact value 1 counts as ticked; another non-zero state such as 2 adds nothing.
unsigned IfTicked(int checkState, unsigned bits) {
    return checkState == 1 ? bits : 0u;
}

// The three radio indices equal their register codes, so they pass unchanged; the default keeps
// other values from spilling out of the field.
unsigned IntModeCode(int intMode) {
    switch (intMode) {
        case kIntModeNone:
        case kIntModeAnyMotion:
        case kIntModeAlert:
            return static_cast<unsigned>(intMode);
        default:
            return 0;
    }
}

// Takes registers 0x0B to 0x15 without checking: 0x14 gives index 2 + 9 = 11, while 0x0A would
// land on index 1, the place of register 0x09.
std::uint8_t& At(RegisterImage& image, std::uint8_t reg) {
    return image[ImageIndexOfConfigRegister(reg)];
}

std::uint8_t At(const RegisterImage& image, std::uint8_t reg) {
    return image[ImageIndexOfConfigRegister(reg)];
}

}  // namespace

RegisterImage ComposeWriteImage(const RegisterSettings& settings, std::uint8_t register14) {
    // Only the top three bits of the old value survive; its range and bandwidth are replaced. With
    // 0xE0, range 2 and bandwidth 6 this is 0xE0 | 0x10 | 0x06 = 0xF6.
    const unsigned b14 = (register14 & kSensorOwnedBits) | Shifted(settings.m_nRange, kRangeShift) |
                         Shifted(settings.m_nBandwidth, kBandwidthShift);
    const unsigned b15 =
        kAdvancedInterruptFixedBits | IfTicked(settings.m_bEnableAdvInt, kEnableAdvIntBit);
    const unsigned b0b = IfTicked(settings.m_bEnableLG, kEnableLgBit) |
                         IfTicked(settings.m_bEnableHG, kEnableHgBit) |
                         Shifted(settings.m_nCounterLG, kCounterLgShift) |
                         Shifted(settings.m_nCounterHG, kCounterHgShift) |
                         (IntModeCode(settings.m_nIntMode) << kIntModeShift);
    // Low g hysteresis 7, high g hysteresis 4 and duration 2 give 0x07 | 0x20 | 0x80 = 0xA7.
    const unsigned b11 = Shifted(settings.m_nLGHyst, kLgHystShift) |
                         Shifted(settings.m_nHGHyst, kHgHystShift) |
                         Shifted(settings.m_nAnyMotionDur, kAnyMotionDurShift);

    RegisterImage image{};
    At(image, kInterruptConfigRegister) = static_cast<std::uint8_t>(b0b);
    // An exception from any of these parses leaves before the return, so no half-filled image
    // reaches the caller.
    At(image, kLgThresRegister) = ParseHexByte(settings.m_strLGThres);
    At(image, kLgDurRegister) = ParseHexByte(settings.m_strLGDur);
    At(image, kHgThresRegister) = ParseHexByte(settings.m_strHGThres);
    At(image, kHgDurRegister) = ParseHexByte(settings.m_strHGDur);
    At(image, kAnyMotionThresRegister) = ParseHexByte(settings.m_strAnyMotionThres);
    At(image, kHysteresisRegister) = static_cast<std::uint8_t>(b11);
    At(image, kCustomByte12Register) = ParseHexByte(settings.m_strByte12);
    At(image, kCustomByte13Register) = ParseHexByte(settings.m_strByte13);
    At(image, kRangeBandwidthRegister) = static_cast<std::uint8_t>(b14);
    At(image, kAdvancedInterruptRegister) = static_cast<std::uint8_t>(b15);
    return image;
}

void ShowReadImage(const RegisterImage& image, RegisterSettings& settings) {
    settings.m_strByte12 = FormatHexByte(At(image, kCustomByte12Register));
    settings.m_strByte13 = FormatHexByte(At(image, kCustomByte13Register));
    settings.m_strLGThres = FormatHexByte(At(image, kLgThresRegister));
    settings.m_strLGDur = FormatHexByte(At(image, kLgDurRegister));
    settings.m_strHGThres = FormatHexByte(At(image, kHgThresRegister));
    settings.m_strHGDur = FormatHexByte(At(image, kHgDurRegister));
    settings.m_strAnyMotionThres = FormatHexByte(At(image, kAnyMotionThresRegister));

    const std::uint8_t b14 = At(image, kRangeBandwidthRegister);
    // The old index stays for a code without a list item, so the settings must hold usable values
    // before the call. 0xF6 gives range 2 and bandwidth 6; 0x1F changes neither.
    if (const unsigned range = Field(b14, kRangeShift, kTwoBits); range != kRangeWithoutSetting) {
        settings.m_nRange = static_cast<int>(range);
    }
    if (const unsigned bandwidth = Field(b14, kBandwidthShift, kThreeBits);
        bandwidth != kBandwidthWithoutSetting) {
        settings.m_nBandwidth = static_cast<int>(bandwidth);
    }

    const std::uint8_t b11 = At(image, kHysteresisRegister);
    settings.m_nLGHyst = static_cast<int>(Field(b11, kLgHystShift, kThreeBits));
    settings.m_nHGHyst = static_cast<int>(Field(b11, kHgHystShift, kThreeBits));
    settings.m_nAnyMotionDur = static_cast<int>(Field(b11, kAnyMotionDurShift, kTwoBits));

    const std::uint8_t b0b = At(image, kInterruptConfigRegister);
    settings.m_nCounterLG = static_cast<int>(Field(b0b, kCounterLgShift, kTwoBits));
    settings.m_nCounterHG = static_cast<int>(Field(b0b, kCounterHgShift, kTwoBits));
    if (const unsigned mode = Field(b0b, kIntModeShift, kTwoBits); mode != kIntModeWithoutSetting) {
        settings.m_nIntMode = static_cast<int>(mode);
    }
    // Stored as 1 rather than as the masked bit, because IfTicked would take 0x02 for not ticked.
    settings.m_bEnableLG = (b0b & kEnableLgBit) != 0 ? 1 : 0;
    settings.m_bEnableHG = (b0b & kEnableHgBit) != 0 ? 1 : 0;

    // The other bits of this register are not kept anywhere; composing writes their fixed values
    // instead.
    settings.m_bEnableAdvInt =
        (At(image, kAdvancedInterruptRegister) & kEnableAdvIntBit) != 0 ? 1 : 0;
}

}  // namespace tiltrix
