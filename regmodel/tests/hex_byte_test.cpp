#include "regmodel/hex_byte.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace tiltrix {
namespace {

struct HexCase {
    std::u16string text;
    std::uint8_t expected;
};

TEST(ParseHexByte, ReadsTwoUpperCaseDigitsAndCountsEverythingElseAsZero) {
    const HexCase cases[] = {
        {u"00", 0x00},           {u"3F", 0x3F}, {u"A9", 0xA9},
        {u"FF", 0xFF},           {u"7", 0x70},  // a missing second digit counts 0
        {u"3f", 0x30},                          // lower case counts 0
        {u"G5", 0x05},                          // not a digit
        {u"3F1", 0x3F},                         // characters after the second are ignored
        {u"3F remark", 0x3F},    {u" 5", 0x05}, {u"\r\n", 0x00},
        {u"\u0133F", 0x3F},  // only the low byte of a character counts: 0x0133 reads as '3'
        {u"\uFF41\u0142", 0xAB}, {u"/:", 0x00},  // the neighbours of '0'..'9'
        {u"@G", 0x00},                           // the neighbours of 'A'..'F'
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHexByte(c.text), c.expected)
            << "text of " << c.text.size() << " units starting " << static_cast<int>(c.text[0]);
    }
}

TEST(ParseHexByte, EmptyTextThrowsInvalidArgument) {
    try {
        ParseHexByte(u"");
        FAIL() << "no error raised";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::make_error_code(std::errc::invalid_argument));
    }
}

TEST(FormatHexByte, GivesTwoUpperCaseDigits) {
    EXPECT_EQ(FormatHexByte(0x00), u"00");
    EXPECT_EQ(FormatHexByte(0x0A), u"0A");
    EXPECT_EQ(FormatHexByte(0xEC), u"EC");
    EXPECT_EQ(FormatHexByte(0xFF), u"FF");
}

TEST(FormatHexByte, EveryByteParsesBack) {
    for (int v = 0; v <= 0xFF; ++v) {
        const auto value = static_cast<std::uint8_t>(v);
        EXPECT_EQ(ParseHexByte(FormatHexByte(value)), value) << v;
    }
}

}  // namespace
}  // namespace tiltrix
