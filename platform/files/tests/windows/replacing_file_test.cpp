/*
 * Runs ReplaceFileContents on Windows against real files, with its system calls passed through a
 * wrapper that records the steps and can refuse one of them. Most failures must leave the old file
 * whole and no new file behind. Access denied on creating or renaming is different: the contents
 * are then written into the old file itself, and a failure there gets an error category of its
 * own. Each test works in the fixture's own folder.
 */
#include "platform/files/replacing_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_errors.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/scratch_folder.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::files {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The system's calls, watched: the steps in their order, and the failures a test puts in
// (each a Windows error code).
class WatchedCalls final : public FileCalls {
public:
    std::vector<std::string> steps;
    // Empty in this and the other optional fields lets the real call go through.
    std::optional<DWORD> refuseNewFile;
    std::optional<std::size_t> writesFailAfter;  // bytes, then every write fails
    // Used only once writesFailAfter has run down to 0.
    DWORD writeFailure = ERROR_DISK_FULL;
    std::optional<DWORD> refuseSync;
    std::optional<DWORD> refuseRename;

    NativeFile CreateNew(const fs::path& path) override {
        // The comma sets the last error first and then yields the invalid handle, as the real call
        // would on failure. A refused step is not recorded, here or in the other calls.
        if (refuseNewFile) return Refuse(*refuseNewFile), INVALID_HANDLE_VALUE;
        steps.push_back("create");
        return FileCalls::CreateNew(path);
    }
    bool Write(NativeFile file, std::span<const std::uint8_t> bytes, std::size_t& wrote) override {
        // With 3 left and 12 bytes asked, the first call really writes 3 and succeeds as a short
        // write; the caller's next call finds 0 left and is refused. This gives a failure with
        // part of the data already on the disk.
        if (writesFailAfter) {
            if (*writesFailAfter == 0) return Refuse(writeFailure);
            bytes = bytes.first(std::min(bytes.size(), *writesFailAfter));
        }
        const bool written = FileCalls::Write(file, bytes, wrote);
        // Counts what the system wrote, not what was asked, so the limit holds even if the system
        // writes less.
        if (writesFailAfter) *writesFailAfter -= wrote;
        steps.push_back("write");
        return written;
    }
    bool Sync(NativeFile file) override {
        if (refuseSync) return Refuse(*refuseSync);
        steps.push_back("sync");
        return FileCalls::Sync(file);
    }
    bool Rename(const fs::path& from, const fs::path& to) override {
        if (refuseRename) return Refuse(*refuseRename);
        steps.push_back("rename");
        return FileCalls::Rename(from, to);
    }

private:
    // Always false, so that the calls returning bool can hand it straight back.
    static bool Refuse(DWORD error) {
        ::SetLastError(error);
        return false;
    }
};

class ReplacingFileTest : public ScratchFolderTest {
protected:
    // Nothing of a new file may stay behind beside the name.
    void ExpectOnlyInFolder(const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            found.push_back(entry.path().filename().string());
        }
        // The folder is listed in no promised order, so the expected names have to be given
        // sorted.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, names);
    }
};

TEST_F(ReplacingFileTest, NewOrOldTheFileGetsTheContentsInOrderedSteps) {
    const auto path = folder_ / "x.cfg";
    for (const bool old : {false, true}) {
        // The old content is longer than the new, so a tail left over from it would show in the
        // comparison.
        if (old) Put(path, "a much longer old content");
        WatchedCalls calls;
        const auto error = ReplaceFileContents(path, Bytes("new\r\n"), calls);
        ASSERT_FALSE(error) << error.message();
        EXPECT_EQ(Contents(path), "new\r\n");
        // The sync must come before the rename: otherwise the name could already stand for
        // contents that have not reached the disk. The five bytes go out in a single write.
        EXPECT_EQ(calls.steps, (std::vector<std::string>{"create", "write", "sync", "rename"}));
        ExpectOnlyInFolder({"x.cfg"});
    }
}

TEST_F(ReplacingFileTest, AStepThatFailsLeavesTheOldFileWholeAndNothingBehind) {
    struct Case {
        const char* name;
        std::optional<DWORD> refuseNewFile;
        std::optional<std::size_t> writesFailAfter;
        std::optional<DWORD> refuseSync;
        std::optional<DWORD> refuseRename;
        // The portable error that the Windows code put in must arrive as.
        std::errc expected;
    };
    const auto path = folder_ / "old.cfg";
    // Each case makes one step fail; "write midway" uses the default writeFailure. None of them
    // uses ERROR_ACCESS_DENIED, which would lead to writing in place instead of giving up.
    for (const Case& c : {
             Case{"create", ERROR_DISK_FULL, {}, {}, {}, std::errc::no_space_on_device},
             Case{"write midway", {}, 3, {}, {}, std::errc::no_space_on_device},
             Case{"sync", {}, {}, ERROR_IO_DEVICE, {}, std::errc::io_error},
             Case{"rename", {}, {}, {}, ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
         }) {
        // Written anew in each pass, so that a case does not depend on how the one before it
        // ended.
        Put(path, "old");
        WatchedCalls calls;
        calls.refuseNewFile = c.refuseNewFile;
        calls.writesFailAfter = c.writesFailAfter;
        calls.refuseSync = c.refuseSync;
        calls.refuseRename = c.refuseRename;
        EXPECT_EQ(ReplaceFileContents(path, Bytes("new contents"), calls),
                  std::make_error_code(c.expected))
            << c.name;
        EXPECT_EQ(Contents(path), "old") << c.name;
        ExpectOnlyInFolder({"old.cfg"});
    }
}

TEST_F(ReplacingFileTest, AFolderAtTheNameIsRefusedAndLeftAlone) {
    const auto subfolder = folder_ / "folder.cfg";
    fs::create_directory(subfolder);
    EXPECT_EQ(ReplaceFileContents(subfolder, Bytes("new")), FileError::NotRegularFile);
    EXPECT_TRUE(fs::is_directory(subfolder));
    ExpectOnlyInFolder({"folder.cfg"});
}

TEST_F(ReplacingFileTest, AMissingFolderGivesTheSystemsReason) {
    const auto error = ReplaceFileContents(folder_ / "absent" / "x.cfg", Bytes("new"));
    EXPECT_EQ(error, std::make_error_code(std::errc::no_such_file_or_directory));
    // The text is compared too, since a message in Windows's own wording would differ from it.
    EXPECT_EQ(error.message(), "No such file or directory");
}

// Windows's read-only attribute says the file is not to be changed: it is neither replaced
// nor written, and stays whole.
TEST_F(ReplacingFileTest, AReadOnlyFileIsRefusedAndKeptWhole) {
    const auto path = folder_ / "old.cfg";
    Put(path, "old");
    // Set after Put, which could not open a read-only file for writing.
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ReplaceFileContents(path, Bytes("new")),
              std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(Contents(path), "old");
    ExpectOnlyInFolder({"old.cfg"});
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file another program keeps open (sharing it) is replaced all the same.
TEST_F(ReplacingFileTest, AFileHeldOpenByAReaderIsReplaced) {
    const auto path = folder_ / "old.cfg";
    Put(path, "old");
    // OpenForReading shares the file for reading, writing and deleting. Without the sharing for
    // deleting, Windows would not let the rename take the name from the open file.
    const OpenedFile reader = OpenForReading(path);
    ASSERT_FALSE(reader.error) << reader.error.message();
    EXPECT_FALSE(ReplaceFileContents(path, Bytes("new")));
    CloseFile(reader.descriptor);
    EXPECT_EQ(Contents(path), "new");
}

// A folder that takes no new file, or does not let this one be replaced, still lets the
// file itself be written: it is, in place, and stays the same file.
TEST_F(ReplacingFileTest, FolderThatRefusesIsWrittenInPlace) {
    const auto path = folder_ / "old.cfg";
    for (const bool refuseNewFile : {true, false}) {
        Put(path, "a much longer old content");
        // Volume and file index, taken before the call: a file renamed onto the name would bring a
        // different index, so equality afterwards proves the writing was done in place.
        const auto identity = IdentityAt(path);
        WatchedCalls calls;
        if (refuseNewFile) {
            calls.refuseNewFile = ERROR_ACCESS_DENIED;
        } else {
            // Here the new file has already been created and written when the rename is refused,
            // so it must also be removed again.
            calls.refuseRename = ERROR_ACCESS_DENIED;
        }
        const auto error = ReplaceFileContents(path, Bytes("new"), calls);
        EXPECT_FALSE(error) << refuseNewFile << ": " << error.message();
        // The old content is 25 bytes and the new 3, so writing in place must also cut the file to
        // its new length.
        EXPECT_EQ(Contents(path), "new") << refuseNewFile;
        EXPECT_EQ(IdentityAt(path), identity) << refuseNewFile;
        ExpectOnlyInFolder({"old.cfg"});
    }
}

// A failure midway in place cannot be undone: it is said so, apart from any other failure.
TEST_F(ReplacingFileTest, InPlaceAWriteFailingMidwaySaysTheFileHoldsAPart) {
    const auto path = folder_ / "old.cfg";
    Put(path, "OLD CONTENTS");
    WatchedCalls calls;
    // Refusing the new file with access denied is what leads to writing in place.
    calls.refuseNewFile = ERROR_ACCESS_DENIED;
    calls.writesFailAfter = 3;
    // Differs from the default disk-full code, so the message checked below has to carry the cause
    // of this failure.
    calls.writeFailure = ERROR_IO_DEVICE;
    const auto error = ReplaceFileContents(path, Bytes("new contents"), calls);
    EXPECT_EQ(error.category(), PartlyRewrittenCategory());
    EXPECT_NE(error.message().find("Input/output error"), std::string::npos) << error.message();
    EXPECT_NE(error.message().find("only a part of the new contents"), std::string::npos)
        << error.message();
    // Three bytes went over "OLD" before the failure and the rest was not touched, which also
    // shows that the file is not emptied before it is written.
    EXPECT_EQ(Contents(path), "new CONTENTS");
}

}  // namespace
}  // namespace tiltrix::files
