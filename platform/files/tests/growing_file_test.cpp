#include "platform/files/growing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/files/file_errors.h"
#include "platform/files/testing/fifo_release.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

using GrowingFileTest = ScratchFolderTest;

TEST_F(GrowingFileTest, EmptiesAnOldFileAndWritesWhereItIs) {
    const auto path = folder_ / "log.csv";
    Put(path, "old readings");
    const OpenedFile file = OpenGrowingFile(path);
    ASSERT_FALSE(file.error) << file.error.message();
    EXPECT_EQ(Contents(path), "");
    ASSERT_EQ(::write(file.descriptor, "1;2", 3), 3);
    ::close(file.descriptor);
    EXPECT_EQ(Contents(path), "1;2");
}

// Without a reader the open would wait; with one, a log would go down a pipe unseen.
TEST_F(GrowingFileTest, AFifoIsRefusedWithOrWithoutAReader) {
    const auto fifo = folder_ / "log.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        const testing::FifoRelease release(fifo);
        EXPECT_EQ(OpenGrowingFile(fifo).error, FileError::NotRegularFile);
        EXPECT_FALSE(release.Released()) << "the open waited for a reader";
    }
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(OpenGrowingFile(fifo).error, FileError::NotRegularFile);
    ::close(reader);
}

TEST_F(GrowingFileTest, AFolderIsRefused) {
    EXPECT_EQ(OpenGrowingFile(folder_).error, std::make_error_code(std::errc::is_a_directory));
}

}  // namespace
}  // namespace tiltrix::files
