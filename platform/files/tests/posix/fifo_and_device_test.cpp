/*
 * Checks how the openers treat names that hold a FIFO or a device instead of a regular file. The
 * FIFO tests run each open that might block under a watcher that frees it after a time limit, so a
 * regression shows as a failed expectation and not as a hung run. The device test needs no
 * watcher, since opening /dev/null does not wait.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/appending_file.h"
#include "platform/files/file_errors.h"
#include "platform/files/growing_file.h"
#include "platform/files/regular_input_file.h"
#include "platform/files/testing/fifo_release.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

class FifoTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fifo_ = folder_ / "fifo";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    }
    std::filesystem::path fifo_;
};

TEST_F(FifoTest, InputIsRefusedWithoutWaitingForAWriter) {
    // Must exist before the open below, as its time limit starts running at construction.
    const testing::FifoRelease release(fifo_);
    RegularInputFile file(fifo_);
    EXPECT_FALSE(release.Released()) << "the open waited for a writer";
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.OpenError(), FileError::NotRegularFile);
    EXPECT_EQ(file.OpenError().message(), "not a regular file");
}

// Without a reader the open would wait; with one, the lines would go down a pipe unseen.
TEST_F(FifoTest, WritingIsRefusedWithOrWithoutAReader) {
    struct Opener {
        const char* name;
        OpenedFile (*open)(const std::filesystem::path&);
    };
    for (const Opener& opener :
         {Opener{"growing", OpenGrowingFile}, Opener{"appending", OpenAppendingFile}}) {
        {
            // The inner scope ends the watcher before the second half, so it cannot open the FIFO
            // while the test's own reader is there.
            const testing::FifoRelease release(fifo_);
            EXPECT_EQ(opener.open(fifo_).error, FileError::NotRegularFile) << opener.name;
            EXPECT_FALSE(release.Released()) << opener.name << ": the open waited for a reader";
        }
        // O_NONBLOCK lets this open succeed with no writer present. With a reader in place,
        // opening for writing would succeed at once, so the refusal has to come from the file's
        // type.
        const int reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_EQ(opener.open(fifo_).error, FileError::NotRegularFile) << opener.name;
        ::close(reader);
    }
}

// A log may go to a device; a record of results must be a file.
TEST(DeviceTest, OnlyALogIsWrittenToADevice) {
    const OpenedFile log = OpenGrowingFile("/dev/null");
    EXPECT_FALSE(log.error) << log.error.message();
    ::close(log.descriptor);
    EXPECT_EQ(OpenAppendingFile("/dev/null").error, FileError::NotRegularFile);
    EXPECT_EQ(RegularInputFile("/dev/null").OpenError(), FileError::NotRegularFile);
}

}  // namespace
}  // namespace tiltrix::files
