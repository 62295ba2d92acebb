#include "platform/files/replacing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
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
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

// The system's calls, watched: the mode each new file had the moment it was created, the
// steps in their order, and the failures a test puts in.
class WatchedCalls final : public FileCalls {
public:
    std::vector<mode_t> createdModes;
    std::vector<std::string> steps;
    std::optional<int> refuseNewFile;            // errno for creating a file
    std::optional<int> refuseRename;             // errno for the rename
    std::optional<int> refuseGroup;              // errno for giving a group
    std::optional<std::size_t> writesFailAfter;  // bytes, then every write fails with EIO

    int Open(const fs::path& path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) != 0 && refuseNewFile) return Refuse(*refuseNewFile);
        const int descriptor = FileCalls::Open(path, flags, mode);
        if (descriptor >= 0 && (flags & O_CREAT) != 0) {
            createdModes.push_back(ModeOf(descriptor) & 0777);
            steps.push_back("create");
        }
        return descriptor;
    }
    int ChangeGroup(int descriptor, gid_t group) override {
        if (refuseGroup) return Refuse(*refuseGroup);
        return FileCalls::ChangeGroup(descriptor, group);
    }
    ssize_t Write(int descriptor, std::span<const std::uint8_t> bytes) override {
        if (writesFailAfter) {
            if (*writesFailAfter == 0) return Refuse(EIO);
            bytes = bytes.first(std::min(bytes.size(), *writesFailAfter));
        }
        const ssize_t wrote = FileCalls::Write(descriptor, bytes);
        if (writesFailAfter && wrote > 0) *writesFailAfter -= static_cast<std::size_t>(wrote);
        steps.push_back("write");
        return wrote;
    }
    int Sync(int descriptor) override {
        steps.push_back(S_ISDIR(ModeOf(descriptor)) ? "sync folder" : "sync file");
        return FileCalls::Sync(descriptor);
    }
    int Rename(const fs::path& from, const fs::path& to) override {
        if (refuseRename) return Refuse(*refuseRename);
        steps.push_back("rename");
        return FileCalls::Rename(from, to);
    }

private:
    static int Refuse(int error) {
        errno = error;
        return -1;
    }
    static mode_t ModeOf(int descriptor) {
        struct stat info {};
        EXPECT_EQ(::fstat(descriptor, &info), 0);
        return info.st_mode;
    }
};

ino_t Inode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_ino;
}

gid_t Group(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_gid;
}

// A group other than the process's own that it may give a file, if it has one.
std::optional<gid_t> OtherGroupToGive() {
    if (::geteuid() == 0) return ::getegid() + 4242;
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    groups.resize(
        static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
    for (const gid_t group : groups) {
        if (group != ::getegid()) return group;
    }
    return std::nullopt;
}

// Sets the umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

class ReplacingFileTest : public ScratchFolderTest {
protected:
    // Nothing of a new file may stay behind beside the name.
    void ExpectOnlyInFolder(const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, names);
    }
};

TEST_F(ReplacingFileTest, CreatesANewFileWithTheUsualPermissions) {
    const auto path = folder_ / "new.cfg";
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

// Another user who opens the new file while it is written must not read what a private
// file will hold: the new file gives no one else anything until it has the old one's access.
TEST_F(ReplacingFileTest, NewFileIsTheUsersAloneUntilItHasTheOldFilesAccess) {
    const Umask none(0);
    const auto path = folder_ / "old.cfg";
    for (const mode_t permissions : {0600u, 0640u, 0604u, 0644u, 0400u}) {
        Put(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), permissions), 0);
        WatchedCalls calls;
        ASSERT_FALSE(ReplaceFileContents(path, Bytes("new"), calls));
        EXPECT_EQ(calls.createdModes, std::vector<mode_t>{0600}) << std::oct << permissions;
        EXPECT_EQ(Permissions(path), permissions);
        EXPECT_EQ(Contents(path), "new");
    }
}

// The rename lives in the folder: the folder goes to the disk after it.
TEST_F(ReplacingFileTest, FolderIsSyncedAfterTheRename) {
    const auto path = folder_ / "old.cfg";
    for (const bool old : {true, false}) {
        if (old) Put(path, "old");
        WatchedCalls calls;
        ASSERT_FALSE(ReplaceFileContents(path, Bytes("new"), calls));
        EXPECT_EQ(calls.steps, (std::vector<std::string>{"create", "write", "sync file", "rename",
                                                         "sync folder"}));
        fs::remove(path);
    }
}

TEST_F(ReplacingFileTest, GroupIsKeptWhereTheUserMayGiveIt) {
    const std::optional<gid_t> group = OtherGroupToGive();
    if (!group) GTEST_SKIP() << "the user belongs to no second group";
    const auto path = folder_ / "old.cfg";
    Put(path, "old");
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), *group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    ASSERT_FALSE(ReplaceFileContents(path, Bytes("new")));
    EXPECT_EQ(Group(path), *group);
    EXPECT_EQ(Permissions(path), 0660u);
}

// The user's own group never held the old file's group permissions.
TEST_F(ReplacingFileTest, GroupThatCannotBeKeptTakesItsPermissionsWithIt) {
    const auto path = folder_ / "old.cfg";
    Put(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    WatchedCalls calls;
    calls.refuseGroup = EPERM;
    ASSERT_FALSE(ReplaceFileContents(path, Bytes("new"), calls));
    EXPECT_EQ(Permissions(path), 0604u);
    EXPECT_EQ(Contents(path), "new");
}

// A folder that takes no new file, or does not let this one be replaced, still lets the
// file itself be written: it is, in place, and stays the same file with the same access.
TEST_F(ReplacingFileTest, FolderThatRefusesIsWrittenInPlace) {
    struct Case {
        const char* name;
        std::optional<int> refuseNewFile;
        std::optional<int> refuseRename;
    };
    const auto path = folder_ / "old.cfg";
    for (const Case& c : {Case{"no new file", EACCES, std::nullopt},
                          Case{"no new file either", EPERM, std::nullopt},
                          Case{"no replacing (sticky)", std::nullopt, EPERM}}) {
        Put(path, "a much longer old content");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const ino_t inode = Inode(path);
        WatchedCalls calls;
        calls.refuseNewFile = c.refuseNewFile;
        calls.refuseRename = c.refuseRename;
        const auto error = ReplaceFileContents(path, Bytes("new"), calls);
        EXPECT_FALSE(error) << c.name << ": " << error.message();
        EXPECT_EQ(Contents(path), "new") << c.name;
        EXPECT_EQ(Inode(path), inode) << c.name;
        EXPECT_EQ(Permissions(path), 0640u) << c.name;
        ExpectOnlyInFolder({"old.cfg"});
    }
}

// In place, a link is not followed: its target was never the user's choice.
TEST_F(ReplacingFileTest, FolderThatRefusesLeavesALinkAndItsTargetAlone) {
    const auto target = folder_ / "target.cfg";
    Put(target, "target");
    const auto link = folder_ / "link.cfg";
    fs::create_symlink(target, link);
    WatchedCalls calls;
    calls.refuseNewFile = EACCES;
    EXPECT_EQ(ReplaceFileContents(link, Bytes("new"), calls),
              std::make_error_code(std::errc::permission_denied));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(target), "target");
}

TEST_F(ReplacingFileTest, InPlaceAFullDiskIsFoundBeforeAnyByteChanges) {
    const auto path = folder_ / "old.cfg";
    Put(path, "old");
    WatchedCalls calls;
    calls.refuseNewFile = EACCES;
    std::error_code error;
    {
        const testing::FileSizeLimit limit(10);
        error = ReplaceFileContents(path, std::vector<std::uint8_t>(88, 'x'), calls);
    }
    EXPECT_EQ(error, std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(Contents(path), "old");
}

// A failure midway in place cannot be undone: it is said so, apart from any other failure.
TEST_F(ReplacingFileTest, InPlaceAWriteFailingMidwaySaysTheFileHoldsAPart) {
    const auto path = folder_ / "old.cfg";
    Put(path, "OLD CONTENTS");
    WatchedCalls calls;
    calls.refuseNewFile = EACCES;
    calls.writesFailAfter = 3;
    const auto error = ReplaceFileContents(path, Bytes("new contents"), calls);
    EXPECT_EQ(error.category(), PartlyRewrittenCategory());
    EXPECT_EQ(error.value(), EIO);
    EXPECT_NE(error.message().find(std::strerror(EIO)), std::string::npos) << error.message();
    EXPECT_NE(error.message().find("only a part of the new contents"), std::string::npos)
        << error.message();
    EXPECT_EQ(Contents(path), "new CONTENTS");
}

}  // namespace
}  // namespace tiltrix::files
