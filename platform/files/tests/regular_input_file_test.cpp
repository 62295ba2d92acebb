/*
 * Checks an input opener that takes regular files alone and keeps the reason for a refusal in the
 * object, so the tests ask OpenError() after construction instead of catching an exception.
 */
#include "platform/files/regular_input_file.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/files/file_errors.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

using RegularInputFileTest = ScratchFolderTest;

TEST_F(RegularInputFileTest, ReadsARegularFile) {
    const auto path = folder_ / "limits.ltd";
    // The carriage return must come back as byte 1 of 4, which text translation would drop.
    Put(path, "a\r\nb");
    RegularInputFile file(path);
    ASSERT_TRUE(file.IsOpen()) << file.OpenError().message();
    std::array<std::uint8_t, 8> buffer{};
    ASSERT_EQ(file.Read(buffer), 4);
    EXPECT_EQ(buffer[1], '\r');
    EXPECT_EQ(buffer[3], 'b');
    // At the end a read gives 0, not an error.
    EXPECT_EQ(file.Read(buffer), 0);
}

TEST_F(RegularInputFileTest, AFolderOrAMissingFileGivesItsReason) {
    EXPECT_EQ(RegularInputFile(folder_).OpenError(), FileError::NotRegularFile);
    EXPECT_EQ(RegularInputFile(folder_).OpenError().message(), "not a regular file");
    // A missing last part and a missing folder on the way must give the same error.
    for (const auto& absent : {folder_ / "absent", folder_ / "absent" / "x"}) {
        EXPECT_EQ(RegularInputFile(absent).OpenError(),
                  std::make_error_code(std::errc::no_such_file_or_directory))
            << absent;
    }
}

}  // namespace
}  // namespace tiltrix::files
