/*
 * Tests the descriptor-level file operations against a small file that is written anew for each
 * test. Several descriptors are opened on that one file, some for appending and some for reading,
 * so the tests see how reads, cuts, writes, identities and locks on one descriptor show through
 * another. A wrapper owns each descriptor, so an assertion that leaves a test early still closes
 * it.
 */
#include "platform/files/file_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/files/appending_file.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

// A descriptor closed when the test is over, whatever failed.
class Opened {
public:
    explicit Opened(OpenedFile file) : file_(file) {}
    // A copy would close the same descriptor a second time.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { CloseFile(file_.descriptor); }
    int descriptor() const { return file_.descriptor; }
    const std::error_code& error() const { return file_.error; }

private:
    OpenedFile file_;
};

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class FileOpsTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        path_ = folder_ / "results.jsonl";
        // Seven bytes with no newline at the end: "two" stands for a line whose writing was cut
        // short.
        Put(path_, "one\ntwo");
    }
    std::filesystem::path path_;
};

// What the results file does: read the end back, cut an unfinished line, append again.
TEST_F(FileOpsTest, ReadsAtAnOffsetCutsAndAppendsAtTheNewEnd) {
    const Opened appending(OpenAppendingFile(path_));
    const Opened reading(OpenForReading(path_));
    ASSERT_FALSE(appending.error()) << appending.error().message();
    ASSERT_FALSE(reading.error()) << reading.error().message();
    std::uint64_t size = 0;
    ASSERT_FALSE(SizeOf(appending.descriptor(), size));
    EXPECT_EQ(size, 7u);
    std::array<std::uint8_t, 8> buffer{};
    std::size_t got = 0;
    // Offset 3 is the newline after "one", so four of the seven bytes remain and got is 4, less
    // than the buffer's 8. The text is built from got bytes only, as the rest of the buffer is not
    // file content.
    ASSERT_FALSE(ReadAt(reading.descriptor(), buffer, 3, got));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(got)), "\ntwo");
    // Reading exactly at the end is no error: it succeeds with 0 bytes.
    ASSERT_FALSE(ReadAt(reading.descriptor(), buffer, 7, got));
    EXPECT_EQ(got, 0u);
    // Four bytes keep "one\n" and drop "two". The next write must land at offset 4, not at the old
    // end 7, which would leave a gap of zero bytes.
    ASSERT_FALSE(CutTo(appending.descriptor(), 4));
    ASSERT_FALSE(WriteAllBytes(appending.descriptor(), AsBytes("three\n")));
    ASSERT_FALSE(SyncFile(appending.descriptor()));
    EXPECT_EQ(Contents(path_), "one\nthree\n");
}

TEST_F(FileOpsTest, OneFileHasOneIdentityUnderEveryDescriptorAndName) {
    const Opened first(OpenForReading(path_));
    const Opened second(OpenAppendingFile(path_));
    Put(folder_ / "other", "x");
    // Checked by itself first, so that the comparisons below cannot pass merely because both
    // lookups failed.
    ASSERT_TRUE(IdentityOf(first.descriptor()));
    EXPECT_EQ(IdentityOf(first.descriptor()), IdentityOf(second.descriptor()));
    // The extra "." spells the path differently, yet it must lead to the same identity.
    EXPECT_EQ(IdentityOf(first.descriptor()), IdentityAt(folder_ / "." / "results.jsonl"));
    EXPECT_NE(IdentityOf(first.descriptor()), IdentityAt(folder_ / "other"));
    EXPECT_FALSE(IdentityAt(folder_ / "absent"));
}

// The lock keeps two appenders apart, yet bars no one from the file's bytes.
TEST_F(FileOpsTest, LockIsExclusiveAndBarsNoReading) {
    const Opened holder(OpenAppendingFile(path_));
    const Opened other(OpenAppendingFile(path_));
    const Opened reading(OpenForReading(path_));
    ASSERT_EQ(TryLockFile(holder.descriptor()), LockAttempt::Taken);
    // Both descriptors belong to this process, so the lock has to be held per open file; one held
    // per process would be granted again here.
    EXPECT_EQ(TryLockFile(other.descriptor()), LockAttempt::Busy);
    std::array<std::uint8_t, 3> buffer{};
    std::size_t got = 0;
    EXPECT_FALSE(ReadAt(reading.descriptor(), buffer, 0, got));
    EXPECT_EQ(got, 3u);
    EXPECT_FALSE(WriteAllBytes(holder.descriptor(), AsBytes("\n")));
    UnlockFile(holder.descriptor());
    // The holder is still open, so it is the unlock, not a close, that frees the lock.
    EXPECT_EQ(TryLockFile(other.descriptor()), LockAttempt::Taken);
    UnlockFile(other.descriptor());
}

}  // namespace
}  // namespace tiltrix::files
