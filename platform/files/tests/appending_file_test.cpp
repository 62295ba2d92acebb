#include "platform/files/appending_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_errors.h"
#include "platform/files/testing/fifo_release.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

using AppendingFileTest = ScratchFolderTest;

TEST_F(AppendingFileTest, CreatesANewFileAndKeepsWhatAnOldOneHeld) {
    const auto path = folder_ / "results.jsonl";
    for (const char* line : {"first\n", "second\n"}) {
        const OpenedFile file = OpenAppendingFile(path);
        ASSERT_FALSE(file.error) << file.error.message();
        ASSERT_EQ(::write(file.descriptor, line, 6 + (line[0] == 's')), 6 + (line[0] == 's'));
        ::close(file.descriptor);
    }
    EXPECT_EQ(Contents(path), "first\nsecond\n");
}

TEST_F(AppendingFileTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
    const auto fifo = folder_ / "results.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        const testing::FifoRelease release(fifo);
        EXPECT_EQ(OpenAppendingFile(fifo).error, FileError::NotRegularFile);
        EXPECT_FALSE(release.Released()) << "the open waited for a reader";
    }
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(OpenAppendingFile(fifo).error, FileError::NotRegularFile);
    ::close(reader);
    EXPECT_EQ(OpenAppendingFile(folder_).error, std::errc::is_a_directory);
    EXPECT_EQ(OpenAppendingFile("/dev/null").error, FileError::NotRegularFile);
}

}  // namespace
}  // namespace tiltrix::files
