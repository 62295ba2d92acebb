#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "platform/windows/windows_api.h"
#include "regmodel/config_file_format.h"
#include "regmodel/config_file_reader.h"
#include "regmodel/config_file_writer.h"
#include "regmodel/config_values_reader.h"
#include "regmodel/tests/config_file_samples.h"
#include "regmodel/tests/scratch_dir.h"

namespace tiltrix {
namespace {

using ConfigFilesWindowsTest = ScratchDirTest;

// None of these is waited for: a pipe's other end would hold the reading, NUL would read
// as an empty file.
TEST_F(ConfigFilesWindowsTest, APipeOrADeviceIsNoConfigurationFile) {
    const std::wstring pipeName = L"\\\\.\\pipe\\tiltrix-regmodel-" + dir_.filename().wstring();
    const HANDLE server = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                             2, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << ::GetLastError();
    for (const std::filesystem::path& path :
         {std::filesystem::path(pipeName), std::filesystem::path("NUL")}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(ReadConfigFileLines(path), std::nullopt);
        const auto read = ReadConfigValuesFile(path, ConfigReading::Strict);
        ASSERT_TRUE(std::holds_alternative<ConfigRefusal>(read));
        EXPECT_NE(std::get<ConfigRefusal>(read).message.find("not a regular file"),
                  std::string::npos)
            << std::get<ConfigRefusal>(read).message;
    }
    ::CloseHandle(server);
}

using SaveConfigFileTest = ScratchDirTest;

// A file that another program holds open without sharing it cannot be replaced or written:
// the save fails naming the file, and the file and its folder are as they were.
TEST_F(SaveConfigFileTest, AFileHeldByAnotherProgramIsKeptWhole) {
    const auto path = dir_ / "test.cfg";
    SaveConfigFile(path, kExampleImage);
    const auto before = FileContent(path);
    const HANDLE holder = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << ::GetLastError();
    RegisterImage other = kExampleImage;
    other[kFirstConfigIndex] = 0x7F;
    try {
        SaveConfigFile(path, other);
        ADD_FAILURE() << "no error raised";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    ::CloseHandle(holder);
    EXPECT_EQ(FileContent(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(SaveConfigFileTest, ADeviceIsRefused) {
    EXPECT_THROW(SaveConfigFile("NUL", kExampleImage), std::system_error);
}

}  // namespace
}  // namespace tiltrix
