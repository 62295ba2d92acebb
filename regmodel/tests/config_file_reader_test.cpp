/*
 * Checks how UTF-16LE configuration text is cut into lines and how those lines become register
 * values. One table of cases runs through ReadConfigLines on a whole buffer and through
 * ConfigLineReader in small pieces, so both must agree on the same expected lines. The first of
 * these also applies the lines to an image filled with a marker value, which shows the registers
 * that were left alone. The later tests write real files into a scratch directory to cover file
 * kinds, lines split between reads and the size limit.
 */
#include "regmodel/config_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "regmodel/tests/scratch_dir.h"
#include "regmodel/tests/utf16_bytes.h"

namespace tiltrix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::u16string>;

// One byte per character with no zero byte between, which makes it fit for 8-bit files and for a
// stray odd byte at the end.
Bytes Ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

// The left operand is a copy, so appending to it leaves the caller's bytes unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// No case in the table writes this value, so a register still holding it was not touched.
constexpr std::uint8_t kUntouched = 0xEE;

struct ReadCase {
    const char* name;
    Bytes file;
    // Expected after cutting: the line feed is gone, a carriage return stays if it lies within the
    // kept units, and a long line is shortened.
    Lines lines;
    // Values of registers 0x0B on after applying; the rest keep kUntouched.
    std::vector<std::uint8_t> values;
    // When set, applying must throw, yet the values still list what the lines before the faulty
    // one wrote.
    bool invalidArgument = false;
};

// A line keeps four units, which is why "3F remark" is expected as "3F r", its carriage return
// lost with the rest. A single "7" is followed by a carriage return that counts as 0, hence 0x70.
std::vector<ReadCase> ReadCases() {
    return {
        {"well-formed",
         Utf16Le(u"05\r\n0A\r\n00\r\n80\r\n00\r\n10\r\n4A\r\n00\r\n00\r\nEC\r\n80\r\n"),
         {u"05\r", u"0A\r", u"00\r", u"80\r", u"00\r", u"10\r", u"4A\r", u"00\r", u"00\r", u"EC\r",
          u"80\r"},
         {0x05, 0x0A, 0x00, 0x80, 0x00, 0x10, 0x4A, 0x00, 0x00, 0xEC, 0x80}},
        {"remark after the digits",
         Utf16Le(u"3F remark\r\n12\r\n"),
         {u"3F r", u"12\r"},
         {0x3F, 0x12}},
        {"single digit", Utf16Le(u"7\r\n"), {u"7\r"}, {0x70}},
        {"twelfth line ignored",
         Utf16Le(u"01\n02\n03\n04\n05\n06\n07\n08\n09\n0A\n0B\n\n0D\n"),
         {u"01", u"02", u"03", u"04", u"05", u"06", u"07", u"08", u"09", u"0A", u"0B"},
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}},
        {"last line without line feed", Utf16Le(u"05\r\n0A"), {u"05\r", u"0A"}, {0x05, 0x0A}},
        {"odd byte count after a line", Utf16Le(u"05\r\n") + Ascii("4"), {u"05\r"}, {0x05}},
        {"odd byte count inside a line", Utf16Le(u"C1") + Ascii("4"), {u"C1"}, {0xC1}},
        {"line of only CR is not empty",
         Utf16Le(u"\r\n") + Utf16Le(u"B2\r\n"),
         {u"\r", u"B2\r"},
         {0x00, 0xB2}},
        {"empty line stops after the lines before it",
         Utf16Le(u"05\r\n0A\r\n\n80\r\n"),
         {u"05\r", u"0A\r", u"", u"80\r"},
         {0x05, 0x0A, kUntouched},
         true},
        {"only a unit 0x000A ends a line",
         Utf16Le(u"3F\u010A\u0A00\n"),
         {u"3F\u010A\u0A00"},
         {0x3F}},
        // 8-bit text pairs up into units none of which is 0x000A: one line, whose first
        // two units' low bytes are '3' and CR.
        {"8-bit file", Ascii("A5\r\n3F\r\n12\r\n"), {u"\u3541\u0A0D\u4633\u0A0D"}, {0xA0}},
        {"empty file", {}, {}, {}},
    };
}

RegisterImage Untouched() {
    RegisterImage image;
    image.fill(kUntouched);
    return image;
}

TEST(ReadConfigLines, FollowsTheLineRulesAndApplies) {
    for (const auto& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const Lines lines = ReadConfigLines(c.file);
        EXPECT_EQ(lines, c.lines);

        RegisterImage image = Untouched();
        if (c.invalidArgument) {
            try {
                ApplyConfigLines(lines, image);
                ADD_FAILURE() << "no error raised";
            } catch (const std::system_error& e) {
                // Two error codes are equal only if value and category both match, so the error
                // must carry the generic category.
                EXPECT_EQ(e.code(), std::make_error_code(std::errc::invalid_argument));
            }
        } else {
            ApplyConfigLines(lines, image);
        }
        // Compared after a throw as well: the registers before the empty line keep their new
        // values, and those from it on keep the marker.
        RegisterImage expected = Untouched();
        // The offset of 2 leaves the places of registers 0x08 and 0x09 at the marker, so writing
        // to them would fail the comparison.
        std::copy(c.values.begin(), c.values.end(), expected.begin() + kFirstConfigIndex);
        EXPECT_EQ(image, expected);
    }
}

// The file arrives in pieces of whatever size a read returns; a unit or a line may be
// split anywhere.
TEST(ConfigLineReader, PiecesOfAnySizeGiveTheSameLines) {
    for (const auto& c : ReadCases()) {
        // The sizes are odd so that pieces end in the middle of a two-byte unit; the reader has to
        // carry the half unit over to the next piece.
        for (const std::size_t piece : {1u, 3u, 5u}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            ConfigLineReader reader;
            for (std::size_t at = 0; at < c.file.size(); at += piece) {
                // The last piece may be shorter. The result of Feed is ignored, so the twelve-line
                // case also shows that feeding a complete reader adds nothing.
                reader.Feed(std::span(c.file).subspan(at, std::min(piece, c.file.size() - at)));
            }
            // Finish is called on an rvalue and uses the reader up, so a new reader is made for
            // each piece size.
            EXPECT_EQ(std::move(reader).Finish(), c.lines);
        }
    }
}

TEST(ConfigLineReader, AsksForNothingMoreAfterTheEleventhLine) {
    ConfigLineReader reader;
    EXPECT_TRUE(reader.Feed(Utf16Le(u"01\n02\n03\n04\n05\n06\n07\n08\n09\n0A\n")));
    EXPECT_FALSE(reader.Complete());
    // The line feed after "0B" completes the eleventh line; the "0C" behind it in the same piece
    // is dropped, and later pieces are refused too.
    EXPECT_FALSE(reader.Feed(Utf16Le(u"0B\n0C")));
    EXPECT_TRUE(reader.Complete());
    EXPECT_FALSE(reader.Feed(Utf16Le(u"\n0D\n")));
    const Lines lines = std::move(reader).Finish();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.back(), u"0B");
}

TEST(ApplyConfigLines, UsesAtMostElevenLines) {
    // A twelfth value would go to index 2 + 11 = 13, one past the end of the thirteen-byte image.
    const Lines lines(12, u"5A");
    RegisterImage image = Untouched();
    ApplyConfigLines(lines, image);
    RegisterImage expected;
    expected.fill(0x5A);
    expected[0] = kUntouched;
    expected[1] = kUntouched;
    EXPECT_EQ(image, expected);
}

using ReadConfigFileLinesTest = ScratchDirTest;

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    // Binary mode matters on Windows, where text mode would put a 0x0D before every 0x0A and shift
    // the two-byte units.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Only a regular file can be a configuration file (the system's own kinds are tried in
// tests/posix and tests/windows).
TEST_F(ReadConfigFileLinesTest, WhatIsNoRegularFileIsNoConfigurationFile) {
    for (const std::filesystem::path& path : {dir_ / "absent.cfg", dir_}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(ReadConfigFileLines(path), std::nullopt);
    }
}

// Lines with long remarks of differing lengths make lines and units straddle the reads.
TEST_F(ReadConfigFileLinesTest, LongLinesAcrossReads) {
    std::u16string text;
    Lines expected;
    for (int k = 0; k < 12; ++k) {
        const std::u16string digits{u"0123456789AB"[k], u'C'};
        // Line k takes 1001 + 2k units with its digits and line end, from 2002 bytes for the first
        // to 2046 for the twelfth, so line ends drift against a fixed read size.
        text += digits + std::u16string(static_cast<std::size_t>(997 + 2 * k), u'x') + u"\r\n";
        // The twelfth line is written but not expected back, since reading stops at eleven.
        if (k < 11) {
            expected.push_back(digits + u"xx");
        }
    }
    const auto path = dir_ / "long.cfg";
    WriteFile(path, Utf16Le(text));
    EXPECT_EQ(ReadConfigFileLines(path), expected);
}

// The size must be at least the four bytes of the head, or the unsigned subtraction for the filler
// wraps.
void WriteHeadAndFiller(const std::filesystem::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    const Bytes head = Utf16Le(u"3F");
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    // Units 0x7A7A, never a line feed.
    out << std::string(size - head.size(), 'z');
}

// Up to the size limit a file without line feeds reads as one short line, an odd byte
// count included; a file that goes on beyond it is no configuration file.
TEST_F(ReadConfigFileLinesTest, AFileWithoutLineFeedsIsReadUpToTheSizeLimit) {
    const auto within = dir_ / "within.cfg";
    WriteHeadAndFiller(within, kConfigFileSizeLimit - 1);
    const auto lines = ReadConfigFileLines(within);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ(lines->front().size(), kConfigLineKeptUnits);
    EXPECT_EQ(lines->front().substr(0, 2), u"3F");

    const auto beyond = dir_ / "beyond.cfg";
    WriteHeadAndFiller(beyond, 8 * kConfigFileSizeLimit);
    EXPECT_EQ(ReadConfigFileLines(beyond), std::nullopt);
}

// The limit counts only until the eleventh line is complete.
TEST_F(ReadConfigFileLinesTest, ElevenLinesFollowedByMegabytesRead) {
    const auto path = dir_ / "tail.cfg";
    {
        // The inner scope closes the stream, so all bytes are in the file before it is read.
        std::ofstream out(path, std::ios::binary);
        const Bytes lines = Utf16Le(u"01\n02\n03\n04\n05\n06\n07\n08\n09\n0A\n0B\n");
        out.write(reinterpret_cast<const char*>(lines.data()),
                  static_cast<std::streamsize>(lines.size()));
        // The tail alone exceeds the limit and holds no line feed, so the read succeeds only by
        // stopping at the eleventh line.
        out << std::string(2 * kConfigFileSizeLimit, 'z');
    }
    const auto lines = ReadConfigFileLines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->size(), 11u);
}

}  // namespace
}  // namespace tiltrix
