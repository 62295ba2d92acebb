#include "platform/hid/served/socket_location.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/hid/served/peer_credentials.h"
#include "platform/hid/unique_fd.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::served {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
}

class SocketLocationTest : public ::testing::Test {
protected:
    // A scratch directory of our own, and XDG_RUNTIME_DIR restored afterwards.
    sim::test_support::RuntimeDirectory scratch;
    fs::path fallback = fs::path(kFallbackDirectoryPrefix + std::to_string(::geteuid()));
};

struct RuntimeCase {
    const char* name;
    // Makes the candidate for XDG_RUNTIME_DIR in the scratch directory; returns its value.
    std::string (*make)(const fs::path& scratch);
    bool used;
};

class RuntimeDirectoryChoice : public SocketLocationTest,
                               public ::testing::WithParamInterface<RuntimeCase> {};

TEST_P(RuntimeDirectoryChoice, OnlyAPrivateDirectoryOfOursIsUsed) {
    const std::string value = GetParam().make(scratch.Path());
    ::setenv(kRuntimeDirectoryVariable, value.c_str(), 1);
    const SocketLocation location = ServedSocketLocation();
    const fs::path expected = GetParam().used ? fs::path(value) / kSocketDirectoryName : fallback;
    EXPECT_EQ(location.directory, expected);
    EXPECT_EQ(location.socket, expected / kSocketFileName);
    EXPECT_EQ(SocketPath(), location.socket);
}

fs::path Directory(const fs::path& at, mode_t mode) {
    fs::create_directory(at);
    ::chmod(at.c_str(), mode);
    return at;
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, RuntimeDirectoryChoice,
    ::testing::Values(
        RuntimeCase{"Private",
                    [](const fs::path& s) { return Directory(s / "run", 0700).string(); }, true},
        RuntimeCase{"OpenToOthers",
                    [](const fs::path& s) { return Directory(s / "run", 0755).string(); }, false},
        RuntimeCase{"NotADirectory",
                    [](const fs::path& s) {
                        std::ofstream(s / "file") << "x";
                        return (s / "file").string();
                    },
                    false},
        RuntimeCase{"Missing", [](const fs::path& s) { return (s / "none").string(); }, false},
        RuntimeCase{"Relative", [](const fs::path&) { return std::string("run"); }, false},
        RuntimeCase{"Empty", [](const fs::path&) { return std::string(); }, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SocketLocationTest, WithoutRuntimeDirectoryTheUsersOwnTmpDirectory) {
    ::unsetenv(kRuntimeDirectoryVariable);
    EXPECT_EQ(ServedSocketLocation().directory, fallback);
}

TEST_F(SocketLocationTest, PreparingMakesAPrivateDirectoryAndClosesAnOpenOne) {
    const fs::path missing = scratch.Path() / "new";
    EXPECT_EQ(PrepareSocketDirectory(missing), std::nullopt);
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_EQ(ModeOf(missing), 0700u);

    const fs::path open = Directory(scratch.Path() / "open", 0755);
    EXPECT_EQ(PrepareSocketDirectory(open), std::nullopt);
    EXPECT_EQ(ModeOf(open), 0700u);
}

TEST_F(SocketLocationTest, PreparingRefusesLinksAndFiles) {
    const fs::path target = Directory(scratch.Path() / "target", 0700);
    const fs::path link = scratch.Path() / "link";
    fs::create_directory_symlink(target, link);
    const auto linked = PrepareSocketDirectory(link);
    ASSERT_TRUE(linked);
    EXPECT_NE(linked->find("symbolic link"), std::string::npos) << *linked;

    const fs::path file = scratch.Path() / "file";
    std::ofstream(file) << "x";
    const auto filed = PrepareSocketDirectory(file);
    ASSERT_TRUE(filed);
    EXPECT_NE(filed->find("not a directory"), std::string::npos) << *filed;
}

// Only root can give a directory away, so only root can show the refusal.
TEST_F(SocketLocationTest, PreparingRefusesAnotherUsersDirectory) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a directory of another user";
    constexpr uid_t kNobody = 65534;
    const fs::path foreign = Directory(scratch.Path() / "foreign", 0700);
    ASSERT_EQ(::chown(foreign.c_str(), kNobody, kNobody), 0);
    const auto refusal = PrepareSocketDirectory(foreign);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("another user"), std::string::npos) << *refusal;
}

// Another user's process cannot be made without privileges; the decision is what counts.
TEST(PeerTrust, OnlyTheSameUserIsTrusted) {
    struct Case {
        std::optional<uid_t> peer;
        uid_t own;
        bool trusted;
    };
    const Case cases[] = {
        {1000, 1000, true}, {1001, 1000, false},         {0, 1000, false},
        {1000, 0, false},   {std::nullopt, 1000, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTrustedPeer(c.peer, c.own), c.trusted)
            << (c.peer ? std::to_string(*c.peer) : "unknown") << " for " << c.own;
    }
}

TEST(PeerTrust, TheKernelNamesThePeersUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const hid::UniqueFd first(pair[0]);
    const hid::UniqueFd second(pair[1]);
    EXPECT_EQ(PeerUid(first.Get()), OwnUid());
    EXPECT_EQ(PeerUid(-1), std::nullopt);
}

}  // namespace
}  // namespace tiltrix::served
