/*
 * Takes one file with a non-ASCII name through replacing, appending, growing and reading in turn.
 * Each step builds on the contents the step before left: "old", "new", "newnew", then nothing. An
 * opener that altered the name would miss those contents or leave a second file in the folder.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/files/appending_file.h"
#include "platform/files/file_ops.h"
#include "platform/files/growing_file.h"
#include "platform/files/regular_input_file.h"
#include "platform/files/replacing_file.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

using NamesTest = ScratchFolderTest;

// Reads in pieces of up to 64 bytes until Read gives 0 or -1, so an error midway ends the text
// early without failing the test by itself. A failed open is recorded as a failure and yields an
// empty text.
std::string ReadAll(const std::filesystem::path& path) {
    RegularInputFile file(path);
    EXPECT_TRUE(file.IsOpen()) << file.OpenError().message();
    std::string text;
    std::array<std::uint8_t, 64> buffer{};
    for (ssize_t n = file.Read(buffer); n > 0; n = file.Read(buffer)) {
        text.append(buffer.begin(), buffer.begin() + n);
    }
    return text;
}

// A name beyond ASCII (on Windows a name that no code page holds whole) is the file's own
// name to every opener, and no other.
TEST_F(NamesTest, ANameBeyondAsciiIsTheFilesName) {
    const auto path = folder_ / std::filesystem::path(u8"Maß Ω 測定.cfg");
    const std::uint8_t saved[] = {'o', 'l', 'd'};
    ASSERT_FALSE(ReplaceFileContents(path, saved));
    const std::uint8_t replaced[] = {'n', 'e', 'w'};
    ASSERT_FALSE(ReplaceFileContents(path, replaced));
    EXPECT_EQ(ReadAll(path), "new");

    const OpenedFile appending = OpenAppendingFile(path);
    ASSERT_FALSE(appending.error) << appending.error.message();
    EXPECT_FALSE(WriteAllBytes(appending.descriptor, replaced));
    CloseFile(appending.descriptor);
    EXPECT_EQ(ReadAll(path), "newnew");

    const OpenedFile growing = OpenGrowingFile(path);
    ASSERT_FALSE(growing.error) << growing.error.message();
    CloseFile(growing.descriptor);
    EXPECT_EQ(ReadAll(path), "");

    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        names.push_back(entry.path().filename());
    }
    // Exactly one entry, under the unchanged name, also shows that the two saves left no temporary
    // file behind.
    EXPECT_EQ(names, std::vector<std::filesystem::path>{path.filename()});
}

}  // namespace
}  // namespace tiltrix::files
