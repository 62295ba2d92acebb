/*
 * Checks that opening for append creates a missing file, keeps the bytes of an existing one, and
 * refuses a folder.
 */
#include "platform/files/appending_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/file_ops.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

using AppendingFileTest = ScratchFolderTest;

TEST_F(AppendingFileTest, CreatesANewFileAndKeepsWhatAnOldOneHeld) {
    const auto path = folder_ / "results.jsonl";
    // The first round finds no file and creates it; the second finds "first\n" and must write
    // after it.
    for (const std::string line : {"first\n", "second\n"}) {
        const OpenedFile file = OpenAppendingFile(path);
        ASSERT_FALSE(file.error) << file.error.message();
        EXPECT_FALSE(WriteAllBytes(
            file.descriptor, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}));
        CloseFile(file.descriptor);
    }
    EXPECT_EQ(Contents(path), "first\nsecond\n");
}

TEST_F(AppendingFileTest, AFolderIsRefused) {
    // Comparing with std::errc matches by meaning, so the error may come from another category.
    EXPECT_EQ(OpenAppendingFile(folder_).error, std::errc::is_a_directory);
}

}  // namespace
}  // namespace tiltrix::files
