// Sessions on hidraw nodes: a whole-file lock on the open node, its holder from /proc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/lock_holders.h"
#include "platform/hid/hidraw/tests/fake_report_descriptors.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"

namespace tiltrix::hid {
namespace {

// Written in the lock lists below as fe:01:1234567, with the device numbers in hex and the inode
// in decimal.
constexpr FileIdentity kNode{0xfe, 0x01, 1234567};
// Every claim in these tests uses this one name, so a holder reported as anything else must have
// come from the lock list and the process entries.
const SessionHolder kClaimant{"regwright", 1};

TEST(FlockHolderProcess, FindsTheHolderOfThisFileOnly) {
    struct Case {
        const char* name;
        std::string locks;
        std::optional<std::int64_t> holder;
    };
    // In "among others" each of the first four lines misses by one thing: the lock type, the
    // inode, the minor number, then the major number. Only the fifth fits, giving 4713. An arrow
    // marks a request still waiting for the lock, so its process is never the holder. The process
    // ids 0 and -1 name nobody, and the last line counts even without a newline.
    const std::vector<Case> cases = {
        {"exclusive", "1: FLOCK  ADVISORY  WRITE 4711 fe:01:1234567 0 EOF\n", 4711},
        {"shared", "1: FLOCK  ADVISORY  READ  4712 fe:01:1234567 0 EOF\n", 4712},
        {"among others",
         "1: POSIX  ADVISORY  WRITE 100 fe:01:1234567 0 EOF\n"
         "2: FLOCK  ADVISORY  WRITE 101 fe:01:7654321 0 EOF\n"
         "3: FLOCK  ADVISORY  WRITE 102 fe:02:1234567 0 EOF\n"
         "4: FLOCK  ADVISORY  WRITE 103 08:01:1234567 0 EOF\n"
         "5: FLOCK  ADVISORY  WRITE 4713 fe:01:1234567 0 EOF\n",
         4713},
        {"waiter first",
         "1: -> FLOCK  ADVISORY  WRITE 200 fe:01:1234567 0 EOF\n"
         "1: FLOCK  ADVISORY  WRITE 4714 fe:01:1234567 0 EOF",
         4714},
        {"only a waiter", "1: -> FLOCK  ADVISORY  WRITE 200 fe:01:1234567 0 EOF\n", std::nullopt},
        {"process hidden", "1: FLOCK  ADVISORY  WRITE 0 fe:01:1234567 0 EOF\n", std::nullopt},
        {"process not ours", "1: FLOCK  ADVISORY  WRITE -1 fe:01:1234567 0 EOF\n", std::nullopt},
        {"no inode", "1: FLOCK  ADVISORY  WRITE 4711 <none>:0 0 EOF\n", std::nullopt},
        {"garbled",
         "FLOCK\n1:\n\n1: FLOCK ADVISORY WRITE x fe:01:1234567\n1: FLOCK  ADVISORY  "
         "WRITE 4711 fe:01:12345678901234567890123 0 EOF",
         std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& [name, locks, holder] : cases) {
        EXPECT_EQ(FlockHolderProcess(locks, kNode), holder) << name;
    }
}

// Two handles on one node, which is a plain file here: the lock works on any open file.
class HidrawSessionTest : public ::testing::Test {
protected:
    // Each call opens the node anew. A flock belongs to the open file and not to the process, so
    // two handles in one process can shut each other out.
    std::unique_ptr<HidDevice> Open(OpenMode mode = OpenMode::ReadWrite) {
        return host.Open(path, mode);
    }
    FileIdentity NodeIdentity() const {
        // The expectation does not end the function, because a fatal assertion cannot be used
        // where a value is returned.
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return {::major(status.st_dev), ::minor(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    }
    // /proc/locks names the node by the device of its file system and its inode.
    std::string LockLine(std::int64_t processId) const {
        const FileIdentity node = NodeIdentity();
        char line[128];
        // The format has to match what FlockHolderProcess parses: two hex digits at least for each
        // device number, so major 8 becomes 08, and a decimal inode.
        std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE %lld %02x:%02x:%llu 0 EOF\n",
                      static_cast<long long>(processId), node.major, node.minor,
                      static_cast<unsigned long long>(node.inode));
        return line;
    }

    test_support::FakeSysfs tree;
    // Members are initialised in the order declared: the tree has to exist before the interface is
    // added, and both the path and the host before Open() runs for the two handles.
    std::string path = tree.AddInterface(
        {"1-4", 1, 3, 0xF7A1, 0x0301, "TX-1", test_support::VendorReportDescriptor(8, 8)});
    // The tree's own proc root makes holder lookups read what the test writes through SetFileLocks
    // and AddProcess, not the machine's real lock list.
    HidrawHost host{tree.SysRoot(), tree.DevRoot(), tree.RunRoot(), tree.NodeIdentity(),
                    tree.ProcRoot()};
    std::unique_ptr<HidDevice> first = Open();
    std::unique_ptr<HidDevice> second = Open();
};

TEST_F(HidrawSessionTest, OneOpenHoldsTheNodeAndTheOtherLearnsWhoFromProc) {
    ASSERT_TRUE(first->IsValid());
    ASSERT_EQ(first->ClaimSession(kClaimant).status, SessionStatus::Held);
    // Claiming again on the handle that already holds the session succeeds and does not report
    // itself as busy.
    EXPECT_EQ(first->ClaimSession(kClaimant).status, SessionStatus::Held);

    const auto unknown = second->ClaimSession(kClaimant);
    EXPECT_EQ(unknown.status, SessionStatus::Busy);
    EXPECT_EQ(unknown.holder, std::nullopt) << "no lock list to name the holder";

    // The first line locks some other file and must be passed over. The second matches the node,
    // but process 4711 has no entry yet, so there is no name to report.
    tree.SetFileLocks("1: FLOCK  ADVISORY  WRITE 99 01:02:3 0 EOF\n" + LockLine(4711));
    EXPECT_EQ(second->ClaimSession(kClaimant).holder, std::nullopt) << "its process is gone";
    tree.AddProcess(4711, "calibration");
    const auto named = second->ClaimSession(kClaimant);
    EXPECT_EQ(named.status, SessionStatus::Busy);
    // The name and the id are those of the listed process, though the lock is really held by the
    // first handle of this test.
    EXPECT_EQ(named.holder, (SessionHolder{"calibration", 4711}));
}

TEST_F(HidrawSessionTest, TheNodeIsFreeAfterReleaseOrClose) {
    ASSERT_EQ(first->ClaimSession(kClaimant).status, SessionStatus::Held);
    second->ReleaseSession(
        AnswersDue::None);  // holds nothing, so gives nothing of the first's away
    EXPECT_EQ(second->ClaimSession(kClaimant).status, SessionStatus::Busy);
    first->ReleaseSession(AnswersDue::None);
    EXPECT_EQ(second->ClaimSession(kClaimant).status, SessionStatus::Held);
    // The roles are now swapped, which shows that the second handle took a real lock and did not
    // merely get a good status.
    EXPECT_EQ(first->ClaimSession(kClaimant).status, SessionStatus::Busy);
    // Closing the handle without a release has to give the lock up as well.
    second.reset();
    EXPECT_EQ(first->ClaimSession(kClaimant).status, SessionStatus::Held);
}

TEST_F(HidrawSessionTest, QueryAndInvalidHandlesHoldNone) {
    EXPECT_EQ(Open(OpenMode::Query)->ClaimSession(kClaimant).status, SessionStatus::Failed);
    // No interface was added under number 7, so this handle is invalid, yet it can still be called
    // and answers Failed, not Busy.
    EXPECT_EQ(
        host.Open(tree.NodePath(7).string(), OpenMode::ReadWrite)->ClaimSession(kClaimant).status,
        SessionStatus::Failed);
}

// Another process holds the node and dies without a word: the kernel names it while it
// lives, and its lock goes with it.
TEST_F(HidrawSessionTest, AnotherProcessHoldsUntilItIsKilled) {
    // A forked child keeps its parent's command name, so this is also the name expected for the
    // child as holder.
    std::ifstream comm("/proc/self/comm");
    std::string ownCommand;
    if (!std::getline(comm, ownCommand) || ::access("/proc/locks", R_OK) != 0) {
        GTEST_SKIP() << "no /proc to name lock holders";
    }
    HidrawHost realProc{tree.SysRoot(), tree.DevRoot(), tree.RunRoot(), tree.NodeIdentity()};
    // The child reports through this pipe once it has tried the lock. Without that wait the parent
    // could claim the node first.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls in the child.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        const char done = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t sent = ::write(ready[1], &done, 1);
        // The lock lasts only while the descriptor is open, so the child stays alive until it is
        // killed.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    // With the parent's write end closed, a child that dies early gives end of file here and not
    // an endless wait.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(done, 'y');

    const auto handle = realProc.Open(path, OpenMode::ReadWrite);
    const auto busy = handle->ClaimSession(kClaimant);
    EXPECT_EQ(busy.status, SessionStatus::Busy);
    EXPECT_EQ(busy.holder, (SessionHolder{ownCommand, child}));

    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure that its descriptors are closed, and the lock gone, before
    // the next claim.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(handle->ClaimSession(kClaimant).status, SessionStatus::Held);
}

}  // namespace
}  // namespace tiltrix::hid
