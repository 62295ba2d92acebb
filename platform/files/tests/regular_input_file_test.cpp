#include "platform/files/regular_input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <chrono>

#include "platform/files/file_errors.h"
#include "platform/files/testing/fifo_release.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

using RegularInputFileTest = ScratchFolderTest;

TEST_F(RegularInputFileTest, ReadsARegularFile) {
    const auto path = folder_ / "limits.ltd";
    Put(path, "abc");
    RegularInputFile file(path);
    ASSERT_TRUE(file.IsOpen()) << file.OpenError().message();
    std::array<std::uint8_t, 8> buffer{};
    EXPECT_EQ(file.Read(buffer), 3);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(file.Read(buffer), 0);
}

TEST_F(RegularInputFileTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    const auto fifo = folder_ / "fifo.ltd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const testing::FifoRelease release(fifo);
    RegularInputFile file(fifo);
    EXPECT_FALSE(release.Released()) << "the open waited for a writer";
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.OpenError(), FileError::NotRegularFile);
    EXPECT_EQ(file.OpenError().message(), "not a regular file");
}

TEST_F(RegularInputFileTest, AFolderOrAMissingFileGivesItsReason) {
    EXPECT_EQ(RegularInputFile(folder_).OpenError(), FileError::NotRegularFile);
    EXPECT_EQ(RegularInputFile(folder_ / "absent").OpenError(),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace
}  // namespace tiltrix::files
