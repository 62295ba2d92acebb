/*
 * Runs ReplaceFileContents against a real POSIX folder and checks three things after each kind of
 * call: the error returned, what stands at the name, and what else the folder holds. The fixture
 * gives each test its own empty folder, so a left-over temporary file shows up as an extra name.
 * Links, a fifo and a folder stand in for names that are not plain files.
 */
#include "platform/files/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/file_errors.h"
#include "platform/files/testing/file_size_limit.h"
#include "platform/files/tests/scratch_folder.h"

namespace tiltrix::files {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

mode_t Permissions(const fs::path& path) {
    // lstat looks at the name itself, so a link would not pass off its target's bits as its own.
    // The mask drops the file type bits, and a failed call is recorded and gives 0.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

class ReplacingFileTest : public ScratchFolderTest {
protected:
    // Nothing of a new file may stay behind beside the name.
    void ExpectOnlyInFolder(const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            found.push_back(entry.path().filename().string());
        }
        // The iterator's order is unspecified, so callers must list the expected names sorted.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, names);
    }
};

TEST_F(ReplacingFileTest, CreatesANewFileWithTheUsualPermissions) {
    const auto path = folder_ / "new.cfg";
    // A fixed mask makes the result predictable: 0666 without 022 is 0644. It is put back before
    // the first ASSERT, which could leave the test early.
    const mode_t mask = ::umask(022);
    const auto error = ReplaceFileContents(path, Bytes("new"));
    ::umask(mask);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(Permissions(path), 0644u);
    ExpectOnlyInFolder({"new.cfg"});
}

TEST_F(ReplacingFileTest, ReplacesAnOldFileKeepingItsPermissions) {
    const auto path = folder_ / "old.cfg";
    Put(path, "a much longer old content");
    // 0600 differs from the 0644 a new file would get, so the check below shows that the old mode
    // was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_FALSE(ReplaceFileContents(path, Bytes("new")));
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(Permissions(path), 0600u);
    ExpectOnlyInFolder({"old.cfg"});
}

TEST_F(ReplacingFileTest, AWriteFailingMidwayLeavesTheOldFileWhole) {
    const auto path = folder_ / "old.cfg";
    Put(path, "old");
    std::error_code error;
    {
        // 88 bytes cannot fit under a limit of 10. The limit lives only in this block, so the
        // checks after it run without it.
        const testing::FileSizeLimit limit(10);
        error = ReplaceFileContents(path, std::vector<std::uint8_t>(88, 'x'));
    }
    EXPECT_EQ(error, std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(Contents(path), "old");
    ExpectOnlyInFolder({"old.cfg"});
}

// The user was asked about the name, not about what a link there points to.
TEST_F(ReplacingFileTest, ALinkIsReplacedAndItsTargetLeftAlone) {
    const auto target = folder_ / "target.cfg";
    Put(target, "target");
    struct Case {
        const char* name;
        fs::path pointsTo;
    };
    // The second link points to nothing: writing through it would create "absent", which the last
    // check rules out.
    for (const Case& link : {Case{"link.cfg", target}, Case{"dangling.cfg", folder_ / "absent"}}) {
        const auto path = folder_ / link.name;
        fs::create_symlink(link.pointsTo, path);
        ASSERT_FALSE(ReplaceFileContents(path, Bytes("new"))) << link.name;
        EXPECT_FALSE(fs::is_symlink(path)) << link.name;
        EXPECT_EQ(Contents(path), "new") << link.name;
    }
    EXPECT_EQ(Contents(target), "target");
    EXPECT_FALSE(fs::exists(folder_ / "absent"));
}

TEST_F(ReplacingFileTest, WhatIsNoFileIsRefusedAndLeftAlone) {
    const auto fifo = folder_ / "fifo.cfg";
    // Opening a fifo for writing waits until a reader comes, and none does here, so a plain
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto subfolder = folder_ / "folder.cfg";
    fs::create_directory(subfolder);
    for (const auto& path : {fifo, subfolder}) {
        EXPECT_EQ(ReplaceFileContents(path, Bytes("new")), FileError::NotRegularFile) << path;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(subfolder));
    ExpectOnlyInFolder({"fifo.cfg", "folder.cfg"});
}

TEST_F(ReplacingFileTest, AMissingFolderGivesTheSystemsReason) {
    EXPECT_EQ(ReplaceFileContents(folder_ / "absent" / "x.cfg", Bytes("new")),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace
}  // namespace tiltrix::files
