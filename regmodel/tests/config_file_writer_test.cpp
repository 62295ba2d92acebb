/*
 * Checks the bytes of a saved configuration and that reading them back restores the settings. The
 * byte tests compare against text encoded by hand or pass the bytes to the line reader. The file
 * tests save into a scratch directory, and the round trip runs compose, save, read, apply and show
 * in that order, then composes once more to compare images.
 */
#include "regmodel/config_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "regmodel/config_file_format.h"
#include "regmodel/config_file_reader.h"
#include "regmodel/register_conversion.h"
#include "regmodel/tests/config_file_samples.h"
#include "regmodel/tests/scratch_dir.h"

namespace tiltrix {
namespace {

// Right for ASCII only, where the high byte of every unit is zero.
std::vector<std::uint8_t> Utf16LeOfAscii(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0x00);
    }
    return bytes;
}

TEST(ConfigFileBytes, ExampleImage) {
    const auto bytes = ConfigFileBytes(kExampleImage);
    // Eleven lines of two digits, CR and LF are 44 units or 88 bytes, which leaves no room for a
    // byte-order mark.
    ASSERT_EQ(bytes.size(), 88u);
    const std::vector<std::uint8_t> start{0x30, 0x00, 0x35, 0x00, 0x0D, 0x00,
                                          0x0A, 0x00, 0x30, 0x00, 0x41, 0x00};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
    EXPECT_EQ(bytes,
              Utf16LeOfAscii("05\r\n0A\r\n00\r\n80\r\n00\r\n10\r\n4A\r\n00\r\n00\r\nEC\r\n80\r\n"));
}

TEST(ConfigFileBytes, SensorBitsOfRegister14GoIntoLine9) {
    RegisterSettings s;
    // An empty text would make ComposeWriteImage throw, so all seven fields need digits.
    for (auto* text : {&s.m_strLGThres, &s.m_strLGDur, &s.m_strHGThres, &s.m_strHGDur,
                       &s.m_strAnyMotionThres, &s.m_strByte12, &s.m_strByte13}) {
        *text = u"00";
    }
    s.m_nRange = 2;      // "8"
    s.m_nBandwidth = 6;  // "1500"
    const auto lines = ReadConfigLines(ConfigFileBytes(ComposeWriteImage(s, 0xE0)));
    ASSERT_EQ(lines.size(), 11u);
    // Index 9 is register 0x14: 0xE0 | 2 << 3 | 6 = 0xF6. The CR stays because only the line feed
    // ends a line.
    EXPECT_EQ(lines[9], u"F6\r");
}

using SaveConfigFileTest = ScratchDirTest;

TEST_F(SaveConfigFileTest, WritesTheBytesAndEmptiesAnExistingFile) {
    const auto path = dir_ / "test.cfg";
    // The temporary stream closes at the end of the statement. Its 500 bytes outnumber the 88
    // saved ones, so leftovers would show.
    std::ofstream(path) << std::string(500, 'x');
    SaveConfigFile(path, kExampleImage);
    EXPECT_EQ(FileContent(path), ConfigFileBytes(kExampleImage));
}

TEST_F(SaveConfigFileTest, SaveThenReadRestoresEverySetting) {
    // Every member set here differs from its default, so a setting lost on the way would show. The
    // write target keeps its default because the image does not carry it.
    RegisterSettings saved;
    saved.m_bEnableLG = 1;
    saved.m_bEnableHG = 1;
    saved.m_nCounterLG = 3;
    saved.m_nCounterHG = 1;
    saved.m_nIntMode = kIntModeAlert;
    saved.m_strLGThres = u"9C";
    saved.m_strLGDur = u"01";
    saved.m_strHGThres = u"FE";
    saved.m_strHGDur = u"A0";
    saved.m_strAnyMotionThres = u"5B";
    saved.m_nLGHyst = 7;
    saved.m_nHGHyst = 4;
    saved.m_nAnyMotionDur = 2;
    saved.m_strByte12 = u"C3";
    saved.m_strByte13 = u"3C";
    saved.m_nRange = 2;
    saved.m_nBandwidth = 5;
    saved.m_bEnableAdvInt = 1;
    const std::uint8_t register14 = 0xA0;
    const RegisterImage written = ComposeWriteImage(saved, register14);
    const auto path = dir_ / "roundtrip.cfg";
    SaveConfigFile(path, written);

    const auto lines = ReadConfigFileLines(path);
    ASSERT_TRUE(lines.has_value());
    RegisterImage loaded{};
    ApplyConfigLines(*lines, loaded);
    EXPECT_TRUE(std::equal(written.begin() + kFirstConfigIndex, written.end(),
                           loaded.begin() + kFirstConfigIndex));
    RegisterSettings shown;
    ShowReadImage(loaded, shown);
    EXPECT_EQ(shown, saved);
    // The sensor bits 0xA0 have no place in the settings and must be passed again for the images
    // to match.
    EXPECT_EQ(ComposeWriteImage(shown, register14), written);
}

TEST_F(SaveConfigFileTest, MissingDirectoryThrowsNamingTheFile) {
    const auto path = dir_ / "absent" / "test.cfg";
    try {
        SaveConfigFile(path, kExampleImage);
        FAIL() << "no error raised";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::make_error_code(std::errc::no_such_file_or_directory));
        // The message must contain the path, so that the user can tell which file failed.
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tiltrix
