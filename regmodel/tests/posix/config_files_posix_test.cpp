#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "platform/files/testing/file_size_limit.h"
#include "regmodel/config_file_format.h"
#include "regmodel/config_file_reader.h"
#include "regmodel/config_file_writer.h"
#include "regmodel/config_values_reader.h"
#include "regmodel/tests/config_file_samples.h"
#include "regmodel/tests/scratch_dir.h"

namespace tiltrix {
namespace {

using ConfigFilesPosixTest = ScratchDirTest;

// None of these is waited for: a FIFO without a writer would block the open, /dev/zero
// would be read for ever.
TEST_F(ConfigFilesPosixTest, AFifoOrADeviceIsNoConfigurationFile) {
    const auto fifo = dir_ / "fifo.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(ReadConfigFileLines(path), std::nullopt);
        const auto read = ReadConfigValuesFile(path, ConfigReading::Strict);
        ASSERT_TRUE(std::holds_alternative<ConfigRefusal>(read));
        EXPECT_NE(std::get<ConfigRefusal>(read).message.find("not a regular file"),
                  std::string::npos)
            << std::get<ConfigRefusal>(read).message;
    }
}

using SaveConfigFileTest = ScratchDirTest;

// Saving over a file first writes a new one beside it, so a write that fails on the way
// (here the file size limit, as a full disk would) costs the user nothing.
TEST_F(SaveConfigFileTest, AFailedWriteThrowsAndKeepsTheOldFile) {
    const auto path = dir_ / "test.cfg";
    SaveConfigFile(path, kExampleImage);
    const auto before = FileContent(path);
    RegisterImage other = kExampleImage;
    other[kFirstConfigIndex] = 0x7F;
    try {
        const files::testing::FileSizeLimit limit(kConfigFileSize / 2);
        SaveConfigFile(path, other);
        FAIL() << "no error raised";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::make_error_code(std::errc::file_too_large));
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileContent(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// The name is replaced, never what a link there points to, and a device is never written.
TEST_F(SaveConfigFileTest, ALinkIsReplacedAndADeviceRefused) {
    const auto target = dir_ / "target.cfg";
    SaveConfigFile(target, kExampleImage);
    const auto link = dir_ / "link.cfg";
    std::filesystem::create_symlink(target, link);
    RegisterImage other = kExampleImage;
    other[kFirstConfigIndex] = 0x7F;
    SaveConfigFile(link, other);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(FileContent(link), ConfigFileBytes(other));
    EXPECT_EQ(FileContent(target), ConfigFileBytes(kExampleImage));

    EXPECT_THROW(SaveConfigFile("/dev/null", kExampleImage), std::system_error);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace tiltrix
