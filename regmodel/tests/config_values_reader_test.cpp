/*
 * Runs the same bytes through the two readings of register text: the lenient one turns many
 * malformed lines into values, while the strict one refuses them with a line number and a reason.
 * An eleven-line project text is altered, encoded as UTF-16 little-endian and given to both, so a
 * case shows what a bad line would become and how its refusal is worded. Damage at byte level has
 * its own test, and the last test goes through real files.
 */
#include "regmodel/config_values_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "regmodel/tests/scratch_dir.h"
#include "regmodel/tests/utf16_bytes.h"

namespace tiltrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Regwright's file of the example project, with line `index` (from 0) replaced.
std::u16string ProjectWithLine(std::size_t index, std::u16string_view line) {
    // A line is two digits plus carriage return and line feed, four units, so the unaltered text
    // has 44 units; the substr calls in the cases count on that.
    const std::u16string lines[] = {u"05", u"0A", u"00", u"80", u"00", u"10",
                                    u"4A", u"00", u"00", u"EC", u"80"};
    std::u16string text;
    for (std::size_t k = 0; k < std::size(lines); ++k) {
        // The replacement gets no carriage return here, so a case supplies its own; that lets
        // u"3F" end in a bare line feed and u"" make a line without any character. An index above
        // 10, such as 99, matches no line and leaves the project unaltered.
        text += k == index ? std::u16string(line) : lines[k] + u"\r";
        text += u"\n";
    }
    return text;
}

constexpr ConfigValues kProject{0x05, 0x0A, 0x00, 0x80, 0x00, 0x10, 0x4A, 0x00, 0x00, 0xEC, 0x80};

struct ReadingCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::u16string text;
    // What the lenient reading gives in place of line 2's 0x00, or -1 when it refuses too.
    int lenientLine2;
    // The strict refusal's line (0: the whole file) and a part of its text; no line: accepted.
    std::size_t strictLine;
    const char* strictPart;
};

class ConfigReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ConfigReadingTest, StrictRefusesWhatLenientWouldMisread) {
    const auto& param = GetParam();
    const Bytes bytes = Utf16Le(param.text);
    const auto lenient = ReadConfigValues(bytes, ConfigReading::Lenient);
    if (param.lenientLine2 < 0) {
        EXPECT_TRUE(std::holds_alternative<ConfigRefusal>(lenient));
    } else {
        ConfigValues expected = kProject;
        expected[2] = static_cast<std::uint8_t>(param.lenientLine2);
        ASSERT_TRUE(std::holds_alternative<ConfigValues>(lenient))
            << std::get<ConfigRefusal>(lenient).message;
        EXPECT_EQ(std::get<ConfigValues>(lenient), expected);
    }

    const auto strict = ReadConfigValues(bytes, ConfigReading::Strict);
    if (param.strictPart == nullptr) {
        ASSERT_TRUE(std::holds_alternative<ConfigValues>(strict))
            << std::get<ConfigRefusal>(strict).message;
        // Text that the strict reading accepts must mean the same in both readings. Such a case
        // needs a lenientLine2 of at least 0, because the lenient result is taken as values here.
        EXPECT_EQ(std::get<ConfigValues>(strict), std::get<ConfigValues>(lenient));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<ConfigRefusal>(strict));
    const auto& refusal = std::get<ConfigRefusal>(strict);
    EXPECT_EQ(refusal.line, param.strictLine) << refusal.message;
    EXPECT_NE(refusal.message.find(param.strictPart), std::string::npos) << refusal.message;
    if (refusal.line > 0) {
        EXPECT_EQ(refusal.message.rfind("line " + std::to_string(refusal.line), 0), 0u)
            << refusal.message;
    }
}

// Index 2 is the third line, hence strictLine 3. The lenient value comes from the first two
// characters, and one that is no upper-case digit counts 0: "a5" gives 0x05, and "7" with the
// carriage return after it gives 0x70. A lone carriage return therefore reads as 0x00, while a
// line without any character is refused. Cutting at 43 units drops only the last line feed;
// cutting at 40 leaves ten lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigReadingTest,
    ::testing::Values(
        ReadingCase{"AsRegwrightSaves", ProjectWithLine(99, u""), 0x00, 0, nullptr},
        ReadingCase{"RemarkAfterABlank", ProjectWithLine(2, u"3F remark\r"), 0x3F, 0, nullptr},
        ReadingCase{"LineFeedOnly", ProjectWithLine(2, u"3F"), 0x3F, 0, nullptr},
        ReadingCase{"LastLineWithoutLineFeed", ProjectWithLine(99, u"").substr(0, 43), 0x00, 0,
                    nullptr},
        ReadingCase{"TrailingBlankLine", ProjectWithLine(99, u"") + u"\r\n", 0x00, 0, nullptr},
        ReadingCase{"LowerCaseDigit", ProjectWithLine(2, u"0a\r"), 0x00, 3,
                    "\"0a\" would be read as 00: lower-case 'a'"},
        ReadingCase{"LowerCaseFirst", ProjectWithLine(2, u"a5\r"), 0x05, 3, "lower-case 'a'"},
        ReadingCase{"NoDigits", ProjectWithLine(2, u"GG\r"), 0x00, 3,
                    "'G' is no hexadecimal digit"},
        ReadingCase{"OneDigit", ProjectWithLine(2, u"7\r"), 0x70, 3,
                    "\"7\" would be read as 70: it has one digit only"},
        ReadingCase{"CarriageReturnOnly", ProjectWithLine(2, u"\r"), 0x00, 3, "holds no value"},
        ReadingCase{"ThirdDigit", ProjectWithLine(2, u"3F1\r"), 0x3F, 3,
                    "'1' follows the two digits without a blank"},
        // Only the low eight bits count: U+0141 passes for 'A'.
        ReadingCase{"WideCharacter", ProjectWithLine(2, u"\u0141\u0130\r"), 0xA0, 3,
                    "'<U+0141>' is no hexadecimal digit"},
        ReadingCase{"LeadingBlank", ProjectWithLine(2, u" 5\r"), 0x05, 3, "' ' is no"},
        ReadingCase{"EmptyLine", ProjectWithLine(2, u""), -1, 3, "line 3 is empty"},
        ReadingCase{"TwelfthValue", ProjectWithLine(99, u"") + u"7F\r\n", 0x00, 12,
                    "follows the eleventh value"},
        ReadingCase{"TenLines", ProjectWithLine(99, u"").substr(0, 40), -1, 0,
                    "holds 10 of the 11 register values"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ConfigReadingTest, ByteOrderMarkEightBitTextAndOddSizeAreNamed) {
    struct Case {
        Bytes bytes;
        // Compared only when the lenient reading yields values, so the 0 of the 8-bit case is a
        // filler.
        std::uint8_t lenientFirst;
        std::size_t strictLine;
        const char* strictPart;
    };
    Bytes withMark{0xFF, 0xFE};
    const Bytes project = Utf16Le(ProjectWithLine(99, u""));
    withMark.insert(withMark.end(), project.begin(), project.end());
    // Taken as UTF-16, '0' and '5' pair into 0x3530 and the line ending into 0x0A0D, so no unit
    // equals the line feed 0x000A and nothing splits the text.
    const std::string eightBit =
        "05\r\n0A\r\n00\r\n80\r\n00\r\n10\r\n4A\r\n00\r\n00\r\nEC\r\n80\r\n";
    Bytes odd = project;
    odd.push_back(0x20);
    const Case cases[] = {
        // The mark's low byte 0xFF counts as 0, and the line's '0' follows it: 0x00, not 0x05.
        {withMark, 0x00, 1, "byte-order mark"},
        {Bytes(eightBit.begin(), eightBit.end()), 0, 0, "8-bit text"},
        {odd, 0x05, 0, "odd number of bytes"},
    };
    for (const auto& c : cases) {
        const auto lenient = ReadConfigValues(c.bytes, ConfigReading::Lenient);
        const auto strict = ReadConfigValues(c.bytes, ConfigReading::Strict);
        ASSERT_TRUE(std::holds_alternative<ConfigRefusal>(strict)) << c.strictPart;
        EXPECT_EQ(std::get<ConfigRefusal>(strict).line, c.strictLine);
        EXPECT_NE(std::get<ConfigRefusal>(strict).message.find(c.strictPart), std::string::npos)
            << std::get<ConfigRefusal>(strict).message;
        if (const auto* values = std::get_if<ConfigValues>(&lenient)) {
            EXPECT_EQ((*values)[0], c.lenientFirst) << c.strictPart;
        } else {
            // An 8-bit file pairs its bytes into one long line: fewer than eleven lines.
            EXPECT_NE(std::get<ConfigRefusal>(lenient).message.find("holds 1 of"),
                      std::string::npos);
        }
    }
}

class ConfigValuesFileTest : public ScratchDirTest {};

TEST_F(ConfigValuesFileTest, ReadsARegularFileAndRefusesWhatIsNone) {
    const auto path = dir_ / "project.cfg";
    {
        const Bytes bytes = Utf16Le(ProjectWithLine(99, u""));
        // Binary mode matters: text mode on Windows would put 0x0D before each 0x0A byte and shift
        // the two-byte units. The temporary stream closes at the end of the statement, so the
        // reads below find the whole content.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    for (const auto reading : {ConfigReading::Strict, ConfigReading::Lenient}) {
        const auto read = ReadConfigValuesFile(path, reading);
        ASSERT_TRUE(std::holds_alternative<ConfigValues>(read));
        EXPECT_EQ(std::get<ConfigValues>(read), kProject);
    }

    for (const auto& [refused, part] : {std::pair{dir_, "not a regular file"},
                                        std::pair{dir_ / "missing.cfg", "cannot be opened"}}) {
        const auto read = ReadConfigValuesFile(refused, ConfigReading::Strict);
        ASSERT_TRUE(std::holds_alternative<ConfigRefusal>(read)) << refused;
        EXPECT_NE(std::get<ConfigRefusal>(read).message.find(part), std::string::npos)
            << std::get<ConfigRefusal>(read).message;
    }

    // Remarks may make a file long; past any configuration's size only the windows' reading,
    // which stops after the eleventh line, still takes it.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(1024 * 1024, '\0');
    // The appended zeros follow the eleventh line feed, 88 bytes in, so the lenient reading has
    // its values before it gets to them.
    EXPECT_TRUE(
        std::holds_alternative<ConfigValues>(ReadConfigValuesFile(path, ConfigReading::Lenient)));
    const auto strict = ReadConfigValuesFile(path, ConfigReading::Strict);
    ASSERT_TRUE(std::holds_alternative<ConfigRefusal>(strict));
    EXPECT_NE(std::get<ConfigRefusal>(strict).message.find("larger than"), std::string::npos);
}

}  // namespace
}  // namespace tiltrix
