/*
 * Checks that opening a growing file empties what was there, that writes reach it byte for byte,
 * and that a folder is refused.
 */
#include "platform/files/growing_file.h"

#include <gtest/gtest.h>

#include "platform/files/file_ops.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

using GrowingFileTest = ScratchFolderTest;

TEST_F(GrowingFileTest, EmptiesAnOldFileAndWritesWhereItIs) {
    const auto path = folder_ / "log.csv";
    Put(path, "old readings");
    const OpenedFile file = OpenGrowingFile(path);
    ASSERT_FALSE(file.error) << file.error.message();
    // The file is empty as soon as it is opened, before any write. The old 12 bytes are longer
    // than the 5 written next, so leftovers would show.
    EXPECT_EQ(Contents(path), "");
    // Binary: a line's "\r\n" goes into the file as it is, on every system.
    const std::uint8_t line[] = {'1', ';', '2', '\r', '\n'};
    EXPECT_FALSE(WriteAllBytes(file.descriptor, line));
    CloseFile(file.descriptor);
    EXPECT_EQ(Contents(path), "1;2\r\n");
}

TEST_F(GrowingFileTest, AFolderIsRefused) {
    EXPECT_EQ(OpenGrowingFile(folder_).error, std::make_error_code(std::errc::is_a_directory));
}

}  // namespace
}  // namespace tiltrix::files
