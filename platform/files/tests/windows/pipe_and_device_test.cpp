#include <gtest/gtest.h>
#include <process.h>

#include <string>

#include "platform/files/appending_file.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_ops.h"
#include "platform/files/growing_file.h"
#include "platform/files/regular_input_file.h"
#include "platform/files/replacing_file.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::files {
namespace {

// A named pipe's server end: a name that opens at once while an end is free, and that
// nothing may read from or write to as if it were a file.
class PipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        name_ = L"\\\\.\\pipe\\tiltrix-files-" + std::to_wstring(::_getpid()) + L"-" +
                std::to_wstring(++count_);
        server_ = ::CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                     4096, 0, nullptr);
        ASSERT_NE(server_, INVALID_HANDLE_VALUE) << ::GetLastError();
    }
    void TearDown() override { ::CloseHandle(server_); }

    // What each opener gives for the name.
    void ExpectEveryOpenerRefuses(const char* when) {
        EXPECT_EQ(RegularInputFile(name_).OpenError(), FileError::NotRegularFile) << when;
        EXPECT_EQ(OpenGrowingFile(name_).error, FileError::NotRegularFile) << when;
        EXPECT_EQ(OpenAppendingFile(name_).error, FileError::NotRegularFile) << when;
        EXPECT_EQ(ReplaceFileContents(name_, std::vector<std::uint8_t>{'x'}),
                  FileError::NotRegularFile)
            << when;
    }

    std::wstring name_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
    static inline int count_ = 0;
};

TEST_F(PipeTest, IsRefusedByEveryOpener) {
    ExpectEveryOpenerRefuses("with a free end");
}

// Waiting for a free end is what a refusal must never do.
TEST_F(PipeTest, IsRefusedAtOnceWhenNoEndIsFree) {
    const HANDLE client = ::CreateFileW(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << ::GetLastError();
    ExpectEveryOpenerRefuses("with every end taken");
    ::CloseHandle(client);
}

// A log may go to a device; a record of results or an input must be a file.
TEST(DeviceTest, OnlyALogIsWrittenToADevice) {
    const OpenedFile log = OpenGrowingFile("NUL");
    EXPECT_FALSE(log.error) << log.error.message();
    const std::uint8_t line[] = {'1', '\r', '\n'};
    EXPECT_FALSE(WriteAllBytes(log.descriptor, line));
    CloseFile(log.descriptor);
    EXPECT_EQ(OpenAppendingFile("NUL").error, FileError::NotRegularFile);
    EXPECT_EQ(RegularInputFile("NUL").OpenError(), FileError::NotRegularFile);
    // Reading the console would wait for someone to type; without one it cannot be opened.
    EXPECT_FALSE(RegularInputFile("CONIN$").IsOpen());
}

}  // namespace
}  // namespace tiltrix::files
