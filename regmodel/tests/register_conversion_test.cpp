/*
 * Checks both conversions between the dialog settings and the register image: composing an image
 * from settings, and showing a read image in settings. Tests with exact bytes pin the bit
 * positions, then two round trips run register values and list indices through both directions.
 * Composing also takes the current value of register 0x14 and passes its top three bits through,
 * so a test that wants that register back unchanged must hand it in. Showing updates existing
 * settings, and a code without a setting leaves the earlier selection in place.
 */
#include "regmodel/register_conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>

#include "regmodel/config_registers.h"
#include "regmodel/setting_lists.h"

namespace tiltrix {
namespace {

// The hex fields need a text because composing throws on an empty one; the other members keep
// their defaults, which the first test below expects to compose to zero bits.
RegisterSettings ZeroSettings() {
    RegisterSettings s;
    for (auto* text : {&s.m_strLGThres, &s.m_strLGDur, &s.m_strHGThres, &s.m_strHGDur,
                       &s.m_strAnyMotionThres, &s.m_strByte12, &s.m_strByte13}) {
        *text = u"00";
    }
    return s;
}

RegisterImage ImageWith(std::uint8_t reg, std::uint8_t value) {
    RegisterImage image{};
    image[ImageIndexOfConfigRegister(reg)] = value;
    return image;
}

std::uint8_t ComposedRegister(const RegisterSettings& s, std::uint8_t reg,
                              std::uint8_t register14 = 0) {
    return ComposeWriteImage(s, register14)[ImageIndexOfConfigRegister(reg)];
}

TEST(ComposeWriteImage, AllZeroSettingsGiveOnlyTheFixedBitOfRegister15) {
    const RegisterImage expected{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_EQ(ComposeWriteImage(ZeroSettings(), 0x00), expected);
}

TEST(ComposeWriteImage, PlacesEverySettingInItsBits) {
    RegisterSettings s;
    s.m_bEnableLG = 1;
    s.m_bEnableHG = 0;
    s.m_nCounterLG = 2;
    s.m_nCounterHG = 3;
    s.m_nIntMode = kIntModeAnyMotion;
    s.m_strLGThres = u"11";
    s.m_strLGDur = u"22";
    s.m_strHGThres = u"33";
    s.m_strHGDur = u"44";
    s.m_strAnyMotionThres = u"55";
    s.m_nLGHyst = 5;
    s.m_nHGHyst = 2;
    s.m_nAnyMotionDur = 3;
    s.m_strByte12 = u"A6";
    s.m_strByte13 = u"7B";
    s.m_nRange = 1;
    s.m_nBandwidth = 3;
    s.m_bEnableAdvInt = 1;
    s.m_nTarget = kTargetEeprom;

    // In bits, 0x79 is 01 11 10 01: the interrupt mode, m_nCounterHG 3, m_nCounterLG 2, then the
    // HG and LG enables 0 and 1. 0xD5 is 11 010 101: duration 3, m_nHGHyst 2, m_nLGHyst 5. 0xAB is
    // 101 01 011: the top bits of 0xA5, range 1, bandwidth 3. 0xC0 is the fixed bit 7 plus bit 6
    // for m_bEnableAdvInt. The target shows up in no byte.
    const RegisterImage expected{0x00, 0x00, 0x79, 0x11, 0x22, 0x33, 0x44,
                                 0x55, 0xD5, 0xA6, 0x7B, 0xAB, 0xC0};
    EXPECT_EQ(ComposeWriteImage(s, 0xA5), expected);
}

TEST(ComposeWriteImage, CarriesOnlyTheSensorBitsOfRegister14) {
    struct Case {
        std::uint8_t register14;
        int range;
        int bandwidth;
        std::uint8_t expected;
    };
    // Expected is (register14 & 0xE0) | range << 3 | bandwidth. The first case gives 0xE0 + 0x10 +
    // 0x06 = 0xF6; in the third, 0x1F has none of the top bits, which leaves 0x08 + 0x03 = 0x0B.
    const Case cases[] = {
        {0xE0, 2, 6, 0xF6}, {0xFF, 0, 0, 0xE0}, {0x1F, 1, 3, 0x0B}, {0xEC, 1, 4, 0xEC}};
    for (const auto& c : cases) {
        RegisterSettings s = ZeroSettings();
        s.m_nRange = c.range;
        s.m_nBandwidth = c.bandwidth;
        EXPECT_EQ(ComposedRegister(s, kRangeBandwidthRegister, c.register14), c.expected)
            << static_cast<int>(c.register14);
    }
}

TEST(ComposeWriteImage, OnlyACheckStateOfOneCountsAsTicked) {
    RegisterSettings s = ZeroSettings();
    s.m_bEnableLG = 2;  // an indeterminate check box
    s.m_bEnableAdvInt = 2;
    EXPECT_EQ(ComposedRegister(s, kInterruptConfigRegister), 0x00);
    EXPECT_EQ(ComposedRegister(s, kAdvancedInterruptRegister), 0x80);
}

TEST(ComposeWriteImage, AnEmptyHexFieldThrowsInvalidArgument) {
    // Member pointers let one loop empty each hex field in turn while the other six stay valid, so
    // the error can only come from field i.
    std::u16string RegisterSettings::*const fields[] = {
        &RegisterSettings::m_strLGThres,        &RegisterSettings::m_strLGDur,
        &RegisterSettings::m_strHGThres,        &RegisterSettings::m_strHGDur,
        &RegisterSettings::m_strAnyMotionThres, &RegisterSettings::m_strByte12,
        &RegisterSettings::m_strByte13};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        RegisterSettings s = ZeroSettings();
        (s.*fields[i]).clear();
        try {
            ComposeWriteImage(s, 0);
            ADD_FAILURE() << "field " << i << ": no error raised";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::make_error_code(std::errc::invalid_argument)) << i;
        }
    }
}

TEST(ShowReadImage, HysteresisRegister) {
    RegisterSettings s = ZeroSettings();
    // 0x4A is 01 001 010: duration code 1, HG code 1, LG code 2. The codes serve as list indices,
    // not as the values shown: duration index 1 reads "3".
    ShowReadImage(ImageWith(kHysteresisRegister, 0x4A), s);
    EXPECT_EQ(kHysteresisItems.at(static_cast<std::size_t>(s.m_nLGHyst)), u"2");
    EXPECT_EQ(kHysteresisItems.at(static_cast<std::size_t>(s.m_nHGHyst)), u"1");
    EXPECT_EQ(s.m_nAnyMotionDur, 1);
    EXPECT_EQ(kAnyMotionDurationItems.at(static_cast<std::size_t>(s.m_nAnyMotionDur)), u"3");
}

TEST(ShowReadImage, RangeAndBandwidthComposeBackWithTheSensorBits) {
    RegisterSettings s = ZeroSettings();
    // 0xEC is 111 01 100: range 1 and bandwidth 4 sit in the low five bits. The top three have no
    // setting and would be lost if the compose below were not given 0xEC.
    ShowReadImage(ImageWith(kRangeBandwidthRegister, 0xEC), s);
    EXPECT_EQ(kRangeItems.at(static_cast<std::size_t>(s.m_nRange)), u"4");
    EXPECT_EQ(kBandwidthItems.at(static_cast<std::size_t>(s.m_nBandwidth)), u"375");
    EXPECT_EQ(ComposedRegister(s, kRangeBandwidthRegister, 0xEC), 0xEC);
}

TEST(ShowReadImage, InterruptRegisterWithModeElevenKeepsTheMode) {
    RegisterSettings s = ZeroSettings();
    // The HG settings start away from what the image holds, so a reset can be told from a field
    // left alone. 0xC5 is 11 00 01 01: mode 11 has no radio, yet the counters and enables beside
    // it are still taken.
    s.m_nIntMode = kIntModeAnyMotion;
    s.m_bEnableHG = 1;
    s.m_nCounterHG = 3;
    s.m_nTarget = kTargetEeprom;
    ShowReadImage(ImageWith(kInterruptConfigRegister, 0xC5), s);
    EXPECT_EQ(s.m_bEnableLG, 1);
    EXPECT_EQ(s.m_nCounterLG, 1);
    EXPECT_EQ(s.m_nIntMode, kIntModeAnyMotion);
    EXPECT_EQ(s.m_nCounterHG, 0);
    EXPECT_EQ(s.m_bEnableHG, 0);
    EXPECT_EQ(s.m_nTarget, kTargetEeprom);
}

TEST(ShowReadImage, ClearedAdvancedInterruptStillComposesBit7) {
    RegisterSettings s = ZeroSettings();
    s.m_bEnableAdvInt = 1;
    ShowReadImage(ImageWith(kAdvancedInterruptRegister, 0x00), s);
    EXPECT_EQ(s.m_bEnableAdvInt, 0);
    EXPECT_EQ(ComposedRegister(s, kAdvancedInterruptRegister), 0x80);
}

TEST(ShowReadImage, HexFieldsShowTheirRegisters) {
    // Values below 0x10 test the leading zero: ParseHexByte would read a lone "C" as 0xC0.
    const RegisterImage image{0x01, 0x02, 0x00, 0x0C, 0xD0, 0xE1, 0x0F,
                              0x10, 0x00, 0x12, 0xAB, 0x00, 0x80};
    RegisterSettings s;
    ShowReadImage(image, s);
    EXPECT_EQ(s.m_strLGThres, u"0C");
    EXPECT_EQ(s.m_strLGDur, u"D0");
    EXPECT_EQ(s.m_strHGThres, u"E1");
    EXPECT_EQ(s.m_strHGDur, u"0F");
    EXPECT_EQ(s.m_strAnyMotionThres, u"10");
    EXPECT_EQ(s.m_strByte12, u"12");
    EXPECT_EQ(s.m_strByte13, u"AB");
}

// Range 11, bandwidth 111 and interrupt mode 11 have no list item or radio: the previous
// selection stays, and a later compose writes that selection's code.
TEST(ShowReadImage, CodesWithoutASettingKeepThePreviousSelection) {
    RegisterSettings s = ZeroSettings();
    s.m_nRange = 1;
    s.m_nBandwidth = 4;
    s.m_nIntMode = kIntModeAlert;
    RegisterImage image{};
    image[ImageIndexOfConfigRegister(kRangeBandwidthRegister)] = 0xFF;
    image[ImageIndexOfConfigRegister(kInterruptConfigRegister)] = 0xC0;
    ShowReadImage(image, s);
    EXPECT_EQ(s.m_nRange, 1);
    EXPECT_EQ(s.m_nBandwidth, 4);
    EXPECT_EQ(s.m_nIntMode, kIntModeAlert);
    // The top bits 111 come from 0xFF, and the kept range 1 and bandwidth 4 supply 01 100, which
    // gives 0xEC.
    EXPECT_EQ(ComposedRegister(s, kRangeBandwidthRegister, 0xFF), 0xEC);
    EXPECT_EQ(ComposedRegister(s, kInterruptConfigRegister), 0x80);

    // Each field on its own: a valid neighbour field is still taken.
    ShowReadImage(ImageWith(kRangeBandwidthRegister, 0x1A), s);  // range 11, bandwidth 2
    EXPECT_EQ(s.m_nRange, 1);
    EXPECT_EQ(s.m_nBandwidth, 2);
    // The settings carry over from the call before, so the bandwidth kept here is 2, no longer 4.
    ShowReadImage(ImageWith(kRangeBandwidthRegister, 0x17), s);  // range 10, bandwidth 111
    EXPECT_EQ(s.m_nRange, 2);
    EXPECT_EQ(s.m_nBandwidth, 2);
}

// Every register value whose codes all have a setting comes back unchanged from
// show followed by compose (with the module's register 0x14 reading the same value).
TEST(RegisterRoundTrip, EveryCodeWithASettingSurvivesShowThenCompose) {
    struct Field {
        std::uint8_t reg;
        std::function<bool(unsigned)> hasSetting;
    };
    const auto all = [](unsigned) { return true; };
    // Left out are the codes without a selection: mode 3, range 3 and bandwidth 7. For the last
    // register the mask 0xBF ignores bit 6, so just 0x80 and 0xC0 remain, the cleared and the
    // ticked state.
    const Field fields[] = {
        {kInterruptConfigRegister, [](unsigned v) { return (v >> 6) != 3; }},
        {kLgThresRegister, all},
        {kLgDurRegister, all},
        {kHgThresRegister, all},
        {kHgDurRegister, all},
        {kAnyMotionThresRegister, all},
        {kHysteresisRegister, all},
        {kCustomByte12Register, all},
        {kCustomByte13Register, all},
        {kRangeBandwidthRegister, [](unsigned v) { return ((v >> 3) & 3) != 3 && (v & 7) != 7; }},
        {kAdvancedInterruptRegister, [](unsigned v) { return (v & 0xBF) == 0x80; }},
    };
    for (const auto& field : fields) {
        int survived = 0;
        for (unsigned v = 0; v <= 0xFF; ++v) {
            if (!field.hasSetting(v)) {
                continue;
            }
            const auto value = static_cast<std::uint8_t>(v);
            // Starts from a composed image, because an all-zero one would lack the fixed bit 7 of
            // register 0x15 and could not come back equal.
            RegisterImage image = ComposeWriteImage(ZeroSettings(), 0);
            image[ImageIndexOfConfigRegister(field.reg)] = value;
            RegisterSettings s = ZeroSettings();
            ShowReadImage(image, s);
            const std::uint8_t register14 =
                image[ImageIndexOfConfigRegister(kRangeBandwidthRegister)];
            EXPECT_EQ(ComposeWriteImage(s, register14), image)
                << "register " << static_cast<int>(field.reg) << " value " << v;
            ++survived;
        }
        // Guards against a filter that rejects every value, with which the loop would pass without
        // checking anything.
        EXPECT_GT(survived, 0) << static_cast<int>(field.reg);
    }
}

// The other way: every index the lists and radio groups offer survives compose then show.
TEST(RegisterRoundTrip, EveryOfferedIndexSurvivesComposeThenShow) {
    struct Choice {
        int RegisterSettings::*member;
        std::size_t count;
    };
    const Choice choices[] = {
        {&RegisterSettings::m_bEnableLG, 2},
        {&RegisterSettings::m_bEnableHG, 2},
        {&RegisterSettings::m_nCounterLG, 4},
        {&RegisterSettings::m_nCounterHG, 4},
        {&RegisterSettings::m_nIntMode, 3},
        {&RegisterSettings::m_nLGHyst, kHysteresisItems.size()},
        {&RegisterSettings::m_nHGHyst, kHysteresisItems.size()},
        {&RegisterSettings::m_nAnyMotionDur, kAnyMotionDurationItems.size()},
        {&RegisterSettings::m_nRange, kRangeItems.size()},
        {&RegisterSettings::m_nBandwidth, kBandwidthItems.size()},
        {&RegisterSettings::m_bEnableAdvInt, 2},
    };
    RegisterSettings base;
    // Seven different texts, so that two fields swapped on the way would show in the comparison.
    base.m_strLGThres = u"12";
    base.m_strLGDur = u"34";
    base.m_strHGThres = u"56";
    base.m_strHGDur = u"78";
    base.m_strAnyMotionThres = u"9A";
    base.m_strByte12 = u"BC";
    base.m_strByte13 = u"DE";
    base.m_nTarget = kTargetEeprom;
    for (std::size_t c = 0; c < std::size(choices); ++c) {
        for (std::size_t index = 0; index < choices[c].count; ++index) {
            RegisterSettings chosen = base;
            chosen.*choices[c].member = static_cast<int>(index);
            // Starts from defaults, so whatever differs from them must have come through the
            // image. The target does not travel in the image and is set by hand to match, since
            // whole objects are compared.
            RegisterSettings shown;
            shown.m_nTarget = kTargetEeprom;
            // 0xE0 sets all three passed-through bits, which must not spill into range or
            // bandwidth.
            ShowReadImage(ComposeWriteImage(chosen, 0xE0), shown);
            EXPECT_EQ(shown, chosen) << "choice " << c << " index " << index;
        }
    }
}

}  // namespace
}  // namespace tiltrix
