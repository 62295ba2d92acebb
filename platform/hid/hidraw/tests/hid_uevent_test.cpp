/*
 * Runs two parsers against tables of inputs: ParseHidUevent, which takes the ids and the serial
 * number from a HID device's uevent text, and Utf16FromUtf8, which decodes text to UTF-16. Each
 * table entry becomes a test of its own, named after its first field, so those names must be
 * unique within a table and made of letters and digits.
 */
#include "platform/hid/hidraw/hid_uevent.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/hid/utf8_to_utf16.h"

namespace tiltrix::hid {
namespace {

struct UeventCase {
    std::string name;
    std::string text;
    std::optional<HidAttributes> attributes;
    std::optional<std::u16string> serialNumber;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const UeventCase& c, std::ostream* out) {
    *out << c.name;
}

class HidUeventTest : public ::testing::TestWithParam<UeventCase> {};

TEST_P(HidUeventTest, ReadsIdsAndSerial) {
    const UeventCase& c = GetParam();
    const HidUevent uevent = ParseHidUevent(c.text);
    // Stops the test on a mismatch, since the checks below read through uevent.attributes.
    ASSERT_EQ(uevent.attributes.has_value(), c.attributes.has_value());
    if (c.attributes) {
        EXPECT_EQ(uevent.attributes->vendorId, c.attributes->vendorId);
        EXPECT_EQ(uevent.attributes->productId, c.attributes->productId);
    }
    EXPECT_EQ(uevent.serialNumber, c.serialNumber);
}

const std::string kOtherLines = "DRIVER=hid-generic\nHID_NAME=Tilt module\nHID_PHYS=usb-1/input1\n";
constexpr HidAttributes kModule{0xF7A1, 0x0301};

// Ids are read as wider numbers and cut to 16 bits: 0001F7A1 gives 0xF7A1 and 00020301 gives
// 0x0301. A field such as 1000000F7A1, which needs 41 bits, is refused instead, and one bad field
// costs both ids. The ids and the serial number do not depend on each other, and an empty serial
// number counts as none.
INSTANTIATE_TEST_SUITE_P(
    Uevents, HidUeventTest,
    ::testing::Values(
        UeventCase{"Normal",
                   kOtherLines + "HID_ID=0003:0000F7A1:00000301\nHID_UNIQ=TX-0042\nMODALIAS=x\n",
                   kModule, u"TX-0042"},
        UeventCase{"LowerCaseHexAndNoFinalNewline",
                   "HID_ID=0003:0000f7a1:00000301\nHID_UNIQ=TX-0042", kModule, u"TX-0042"},
        UeventCase{"EmptySerial", "HID_ID=0003:0000F7A1:00000301\nHID_UNIQ=\n", kModule,
                   std::nullopt},
        UeventCase{"MissingSerial", kOtherLines + "HID_ID=0003:0000F7A1:00000301\n", kModule,
                   std::nullopt},
        UeventCase{"SerialKeepsEqualsSignsAndSpaces", "HID_UNIQ=a=b c\n", std::nullopt, u"a=b c"},
        UeventCase{"SerialInUtf8", "HID_UNIQ=\xC3\x84-\xE2\x82\xAC-\xF0\x9F\x98\x80\n",
                   std::nullopt, u"\u00C4-\u20AC-\U0001F600"},
        UeventCase{"IdsWiderThan16BitsKeepTheLowHalf", "HID_ID=0003:0001F7A1:00020301\n", kModule,
                   std::nullopt},
        UeventCase{"MissingHidId", kOtherLines + "HID_UNIQ=TX-7\n", std::nullopt, u"TX-7"},
        UeventCase{"HidIdWithTwoFields", "HID_ID=0003:0000F7A1\n", std::nullopt, std::nullopt},
        UeventCase{"HidIdWithFourFields", "HID_ID=0003:0000F7A1:00000301:0001\n", std::nullopt,
                   std::nullopt},
        UeventCase{"HidIdNotHex", "HID_ID=0003:0000F7G1:00000301\n", std::nullopt, std::nullopt},
        UeventCase{"HidIdEmptyField", "HID_ID=0003::00000301\n", std::nullopt, std::nullopt},
        UeventCase{"HidIdOverflowing", "HID_ID=0003:1000000F7A1:00000301\n", std::nullopt,
                   std::nullopt},
        UeventCase{"HidIdWithSign", "HID_ID=0003:-000F7A1:00000301\n", std::nullopt, std::nullopt},
        UeventCase{"KeyOnlyAsPrefixIsIgnored", "HID_ID_EXTRA=0003:0000F7A1:00000301\n",
                   std::nullopt, std::nullopt},
        UeventCase{"Empty", "", std::nullopt, std::nullopt}),
    [](const auto& testCase) { return testCase.param.name; });

struct Utf8Case {
    std::string name;
    std::string utf8;
    std::u16string utf16;
};

void PrintTo(const Utf8Case& c, std::ostream* out) {
    *out << c.name;
}

class Utf16FromUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf16FromUtf8Test, Decodes) {
    EXPECT_EQ(Utf16FromUtf8(GetParam().utf8), GetParam().utf16);
}

// Broken input gives one U+FFFD for each bad byte, not one for each sequence: the three bytes of
// an encoded surrogate give three, and the two left of a cut sequence give two. Decoding goes on
// at the next byte, so the "(" after a lone C3 is kept. F4 8F BF BF is U+10FFFF, the last code
// point, and F4 90 80 80 would be the one after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16FromUtf8Test,
    ::testing::Values(Utf8Case{"Ascii", "TX-0042", u"TX-0042"},
                      Utf8Case{"TwoThreeAndFourByteSequences",
                               "\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF", u"\u00E9\u20AC\U0010FFFF"},
                      Utf8Case{"MissingContinuation", "\xC3(", u"\uFFFD("},
                      Utf8Case{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                      Utf8Case{"OverlongEncoding", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"CutAtTheEnd", "ab\xE2\x82", u"ab\uFFFD\uFFFD"}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace tiltrix::hid
