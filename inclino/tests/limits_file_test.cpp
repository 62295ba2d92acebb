/*
 * Checks the limits file in both directions: LimitsFileBytes turns four limits into two-byte text
 * units, low byte first, and ReadLimitsContent turns such bytes back into limits or a fault. Most
 * inputs are written as readable text and passed through Utf16. The later tests go below that
 * round trip, feeding LimitsLineReader piece by piece and calling ScanLeadingDecimal on single
 * texts.
 */
#include "inclino/limits_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "inclino/decimal_scan.h"

namespace tiltrix::inclino {
namespace {

std::vector<std::uint8_t> Utf16(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

TEST(LimitsFileBytesTest, StartLimitsAreFourLinesOfTwelveBytes) {
    // Six units, "256", a blank, CR and LF, make 12 bytes, so the four lines come to the 48
    // checked below. The bytes are spelled out here so that this test does not lean on Utf16.
    const std::vector<std::uint8_t> line{0x32, 0, 0x35, 0, 0x36, 0, 0x20, 0, 0x0D, 0, 0x0A, 0};
    std::vector<std::uint8_t> expected;
    for (int k = 0; k < 4; ++k) expected.insert(expected.end(), line.begin(), line.end());
    EXPECT_EQ(LimitsFileBytes(TiltLimits{}), expected);
    EXPECT_EQ(LimitsFileBytes(TiltLimits{}).size(), 48u);
}

TEST(LimitsFileBytesTest, EachLimitInFileOrderWithItsSign) {
    // The order is minX, maxX, minY, maxY. All four values differ, so swapping any two of them
    // fails the test.
    EXPECT_EQ(LimitsFileBytes({-5, 0, 300, 256}), Utf16(u"-5 \r\n0 \r\n300 \r\n256 \r\n"));
}

TEST(LimitsFileBytesTest, ExtremeLimitsComeBackAsTheyWent) {
    // The smallest value has no positive counterpart in 32 bits, so a writer or reader that
    // handles the digits first and the sign afterwards in that width would fail here.
    const TiltLimits extreme{std::numeric_limits<std::int32_t>::min(), -1,
                             std::numeric_limits<std::int32_t>::max(), 0};
    const LimitsFileContent read = ReadLimitsContent(LimitsFileBytes(extreme));
    EXPECT_EQ(read.fault, LimitsFileFault::None);
    EXPECT_EQ(read.limits, extreme);
}

struct ContentCase {
    const char* name;
    std::u16string text;
    LimitsFileFault fault;
    TiltLimits limits;  // when the file gives them
};

class LimitsContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(LimitsContentTest, ReadsFourLinesOrSaysWhyNot) {
    const ContentCase& c = GetParam();
    const LimitsFileContent read = ReadLimitsContent(Utf16(c.text));
    EXPECT_EQ(read.fault, c.fault);
    // Limits are compared only when no fault is expected. The {} in the fault cases is a filler,
    // and nothing is promised here about the limits that come with a fault.
    if (c.fault == LimitsFileFault::None) {
        EXPECT_EQ(read.limits, c.limits);
    }
}

// The cases also fix what counts as a line: "1 \r\n2 \r\n3 \r\n" has three, because the last line
// feed opens no fourth, while a single blank after it makes a fourth line that reads as 0. A line
// of kLimitsLineMaxUnits blanks is still accepted and gives 0; one of that many digits plus one is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Files, LimitsContentTest,
    ::testing::Values(
        ContentCase{
            "AsSaved", u"-5 \r\n0 \r\n300 \r\n256 \r\n", LimitsFileFault::None, {-5, 0, 300, 256}},
        // No blank before CR LF, blanks around, letters, and no line feed at the end.
        ContentCase{"PlainConversion",
                    u"200\r\n 210 \r\nabc\r\n-7",
                    LimitsFileFault::None,
                    {200, 210, 0, -7}},
        ContentCase{"LineFeedsOnly", u"1\n2\n3\n4\n", LimitsFileFault::None, {1, 2, 3, 4}},
        ContentCase{"SixLines",
                    u"1 \r\n2 \r\n3 \r\n4 \r\n5 \r\n6 \r\n",
                    LimitsFileFault::None,
                    {1, 2, 3, 4}},
        ContentCase{"TrailingTextAfterTheDigits",
                    u"12a\r\n+8\r\n\t9x\r\n-0\r\n",
                    LimitsFileFault::None,
                    {12, 8, 9, 0}},
        ContentCase{"BeyondTheRangeIsHeldAtItsEnd",
                    u"99999999999\r\n-99999999999\r\n1\r\n2\r\n",
                    LimitsFileFault::None,
                    {std::numeric_limits<std::int32_t>::max(),
                     std::numeric_limits<std::int32_t>::min(), 1, 2}},
        ContentCase{"Empty", u"", LimitsFileFault::TooFewLines, {}},
        ContentCase{"ThreeLines", u"1 \r\n2 \r\n3 \r\n", LimitsFileFault::TooFewLines, {}},
        ContentCase{
            "ThreeLinesAndABlank", u"1 \r\n2 \r\n3 \r\n ", LimitsFileFault::None, {1, 2, 3, 0}},
        ContentCase{"OneLongLine",
                    std::u16string(kLimitsLineMaxUnits + 1, u'7') + u"\r\n",
                    LimitsFileFault::NotALimitsFile,
                    {}},
        ContentCase{
            "NotPlainText", u"1\r\n2\u00E9\r\n3\r\n4\r\n", LimitsFileFault::NotALimitsFile, {}},
        ContentCase{"NulInALine",
                    std::u16string(u"1\r\n2\r\n3") + u'\0' + u"\r\n4\r\n",
                    LimitsFileFault::NotALimitsFile,
                    {}},
        ContentCase{
            "ByteOrderMark", u"\uFEFF1\r\n2\r\n3\r\n4\r\n", LimitsFileFault::NotALimitsFile, {}},
        ContentCase{"NonTextAfterTheFourthLineIsNotRead",
                    u"1\r\n2\r\n3\r\n4\r\n\uFFFF",
                    LimitsFileFault::None,
                    {1, 2, 3, 4}},
        ContentCase{"LongestLineStillRead",
                    std::u16string(kLimitsLineMaxUnits, u' ') + u"\n2\n3\n4\n",
                    LimitsFileFault::None,
                    {0, 2, 3, 4}}),
    [](const auto& test) { return std::string(test.param.name); });

// A file saved as single bytes pairs its bytes into units that are no text.
TEST(LimitsContentTest, SingleByteTextIsNotALimitsFile) {
    // The 24 bytes divide evenly into 12 units, so no odd byte is left over and the fault must
    // come from the units themselves. The first pair, '2' and '5', becomes 0x3532.
    const std::string text = "256 \r\n256 \r\n256 \r\n256 \r\n";
    const LimitsFileContent read =
        ReadLimitsContent(std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(read.fault, LimitsFileFault::NotALimitsFile);
}

TEST(LimitsLineReaderTest, PiecesOfAnySizeReadAsTheWhole) {
    const std::vector<std::uint8_t> bytes = Utf16(u"200\r\n 210 \r\nabc\r\n-7");
    // Odd sizes cut units in half: with 3, the first piece ends after the low byte of the second
    // unit. The reader therefore has to carry a byte from one Feed to the next.
    for (std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
        LimitsLineReader reader;
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
            // The last piece may be shorter: 38 bytes in sevens leave 3. Without the minimum,
            // subspan would reach past the end, which is undefined.
            const std::size_t size = std::min(pieceSize, bytes.size() - at);
            // True means the reader wants more. That holds even after the last byte, since "-7"
            // has no line feed and only Finish can close the fourth line.
            ASSERT_TRUE(reader.Feed(std::span(bytes).subspan(at, size))) << pieceSize;
        }
        const LimitsFileContent read = std::move(reader).Finish();
        EXPECT_EQ(read.fault, LimitsFileFault::None) << pieceSize;
        EXPECT_EQ(read.limits, (TiltLimits{200, 210, 0, -7})) << pieceSize;
    }
}

// However large the file, the reader wants no more once it has its answer.
TEST(LimitsLineReaderTest, StopsWantingBytesOnceItHasItsAnswer) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> start;
        LimitsFileFault fault;
    };
    const Case cases[] = {
        {"FourthLineRead", Utf16(u"1\n2\n3\n4\n5\n"), LimitsFileFault::None},
        {"LineTooLong", std::vector<std::uint8_t>(2 * kLimitsLineMaxUnits + 4, 0x41),
         LimitsFileFault::NotALimitsFile},
    };
    for (const Case& c : cases) {
        LimitsLineReader reader;
        EXPECT_FALSE(reader.Feed(c.start)) << c.name;
        // Bytes offered after the answer must be refused again and must not alter the fault that
        // Finish reports next.
        EXPECT_FALSE(reader.Feed(std::vector<std::uint8_t>(4096, 0x0A))) << c.name;
        EXPECT_EQ(std::move(reader).Finish().fault, c.fault) << c.name;
    }
}

TEST(ScanLeadingDecimalTest, ReadsWhatADecimalScanReads) {
    struct Case {
        std::u16string text;
        // Empty means no number was found, which differs from 0: "0x10" gives 0 because the scan
        // stops at the x, while "- 5" gives nothing because a digit must follow the sign directly.
        std::optional<std::int32_t> value;
        // Tells a held value from an exact one: 2147483647 and 2147483648 both yield kMax, but
        // only the second sets this.
        bool beyondRange;
    };
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {u"256", 256, false},
        {u"  \t12", 12, false},
        {u"+7", 7, false},
        {u"-0", 0, false},
        {u"12a", 12, false},
        {u"0x10", 0, false},
        {u"2147483647", kMax, false},
        {u"-2147483648", kMin, false},
        {u"2147483648", kMax, true},
        {u"-2147483649", kMin, true},
        {u"123456789012345678901234567890", kMax, true},
        {u"", std::nullopt, false},
        {u"   ", std::nullopt, false},
        {u"abc", std::nullopt, false},
        {u"-", std::nullopt, false},
        {u"- 5", std::nullopt, false},
        {u"+-5", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto scanned = ScanLeadingDecimal(c.text);
        std::string shown;
        // Narrowing is lossless here because the case texts are plain ASCII; the result serves
        // only the failure messages.
        for (const char16_t unit : c.text) shown.push_back(static_cast<char>(unit));
        // Must be an ASSERT: once the two agree, the check on scanned below also protects the
        // dereference of c.value.
        ASSERT_EQ(scanned.has_value(), c.value.has_value()) << shown;
        if (!scanned) continue;
        EXPECT_EQ(scanned->value, *c.value) << shown;
        EXPECT_EQ(scanned->beyondRange, c.beyondRange) << shown;
    }
}

}  // namespace
}  // namespace tiltrix::inclino
