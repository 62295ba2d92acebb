#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/hid/posix/unique_fd.h"
#include "platform/hid/served/posix/peer_credentials.h"
#include "platform/hid/served/posix/socket_directory.h"
#include "simulator/server/server_socket.h"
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

struct SharedCase {
    const char* name;
    // Puts what the case is about under a name standing for /tmp/tiltrix-sim-<uid> in the
    // scratch directory; returns that name.
    fs::path (*make)(const fs::path& scratch);
    const char* unfit;  // why the socket goes home instead; nullptr when it stays
};

class SharedFallbackChoice : public SocketLocationTest,
                             public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedFallbackChoice, ANameTakenInTmpSendsTheSocketHome) {
    const fs::path shared = GetParam().make(scratch.Path());
    const fs::path home = scratch.Path() / "home";
    const SocketLocation location = ChooseSocketLocation({std::nullopt, shared, home});
    if (!GetParam().unfit) {
        EXPECT_EQ(location.directory, shared);
        EXPECT_EQ(location.detour, std::nullopt);
        return;
    }
    const fs::path own = home / ".cache/tiltrix-sim";
    EXPECT_EQ(location.directory, own);
    EXPECT_EQ(location.socket, own / kSocketFileName);
    EXPECT_EQ(location.detour, "\"" + shared.string() + "\" " + GetParam().unfit + "; using \"" +
                                   own.string() + "\" instead");
}

// Root owns every directory it makes, so it gives one away; anyone else meets root's own.
fs::path AnotherUsersDirectory(const fs::path& scratch) {
    if (::geteuid() != 0) return "/";
    constexpr uid_t kNobody = 65534;
    const fs::path foreign = Directory(scratch / "foreign", 0700);
    if (::chown(foreign.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown failed";
    return foreign;
}

INSTANTIATE_TEST_SUITE_P(
    Names, SharedFallbackChoice,
    ::testing::Values(
        SharedCase{"Missing", [](const fs::path& s) { return s / "shared"; }, nullptr},
        SharedCase{"Private", [](const fs::path& s) { return Directory(s / "shared", 0700); },
                   nullptr},
        // Readable only: preparing closes it, and nobody else could have put anything there.
        SharedCase{"ReadableByOthers",
                   [](const fs::path& s) { return Directory(s / "shared", 0755); }, nullptr},
        SharedCase{"WritableByOthers",
                   [](const fs::path& s) { return Directory(s / "shared", 0777); },
                   "is open to other users' writing"},
        SharedCase{"AnotherUsers", AnotherUsersDirectory, "belongs to another user"},
        SharedCase{"AFile",
                   [](const fs::path& s) {
                       std::ofstream(s / "shared") << "x";
                       return s / "shared";
                   },
                   "is not a directory"},
        SharedCase{"ALinkToOurs",
                   [](const fs::path& s) {
                       fs::create_directory_symlink(Directory(s / "target", 0700), s / "shared");
                       return s / "shared";
                   },
                   "is a symbolic link"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// With no home to go to, the taken name stays the choice, and preparing it says why not.
TEST_F(SocketLocationTest, WithoutAHomeATakenNameIsStillTheChoice) {
    const fs::path shared = scratch.Path() / "shared";
    std::ofstream(shared) << "x";
    const SocketLocation location = ChooseSocketLocation({std::nullopt, shared, fs::path()});
    EXPECT_EQ(location.directory, shared);
    EXPECT_EQ(location.detour, std::nullopt);
}

// A socket file that no server listens on any more, as a server that was killed leaves it.
void LeaveDeadSocket(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket.c_str(), socket.native().size() + 1);
    const hid::UniqueFd dead(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::bind(dead.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
}

// The name in /tmp is taken, so the server goes home; then the name is free again. The
// tools and a second server look where the server is, not where a first one would go now.
TEST_F(SocketLocationTest, AServerThatWentHomeIsFoundThereWhenTheNameInTmpIsFreeAgain) {
    const fs::path shared = scratch.Path() / "shared";
    const fs::path home = scratch.Path() / "home";
    const fs::path own = home / ".cache/tiltrix-sim";
    const LocationInputs inputs{std::nullopt, shared, home};
    fs::create_directory(home);
    std::ofstream(shared) << "squatted";
    std::string refusal;
    auto running = sim::ServerSocket::Open(ChooseSocketLocation(inputs), refusal);
    ASSERT_TRUE(running) << refusal;
    ASSERT_EQ(running->Path(), own / kSocketFileName);

    fs::remove(shared);
    const SocketLocation found = ChooseSocketLocation(inputs);
    EXPECT_EQ(found.directory, own);
    EXPECT_EQ(found.detour, "the running simulator is at \"" + own.string() + "\", not in \"" +
                                shared.string() + "\"");
    EXPECT_EQ(sim::ServerSocket::Open(found, refusal), nullptr) << "a second server started";
    EXPECT_NE(refusal.find("already running"), std::string::npos) << refusal;

    // A server in /tmp too, from before: /tmp, the usual place, is where both sides look.
    auto second =
        sim::ServerSocket::Open({shared, shared / kSocketFileName, std::nullopt}, refusal);
    ASSERT_TRUE(second) << refusal;
    EXPECT_EQ(ChooseSocketLocation(inputs).directory, shared);
    second->Close();

    // Once the server at home has ended, killed or not, /tmp is the place again.
    running.reset();
    LeaveDeadSocket(own / kSocketFileName);
    const SocketLocation after = ChooseSocketLocation(inputs);
    EXPECT_EQ(after.directory, shared);
    EXPECT_EQ(after.detour, std::nullopt);
}

// Sets an environment variable for the test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST_F(SocketLocationTest, TheEnvironmentGivesTheChoicesInputs) {
    const ScopedVariable runtime(kRuntimeDirectoryVariable, nullptr);
    {
        const ScopedVariable home(kHomeVariable, "/home/someone");
        const LocationInputs inputs = EnvironmentLocationInputs();
        EXPECT_EQ(inputs.runtimeDirectory, std::nullopt);
        EXPECT_EQ(inputs.sharedFallback, fallback);
        EXPECT_EQ(inputs.home, "/home/someone");
    }
    const passwd* user = ::getpwuid(::geteuid());
    if (!user) GTEST_SKIP() << "this user has no entry in the user database";
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative"}) {
        const ScopedVariable home(kHomeVariable, unusable);
        EXPECT_EQ(EnvironmentLocationInputs().home, user->pw_dir) << "from the user database";
    }
}

TEST_F(SocketLocationTest, PreparingMakesAPrivateDirectoryAndClosesAnOpenOne) {
    const fs::path missing = scratch.Path() / "new";
    EXPECT_EQ(PrepareSocketDirectory(missing), std::nullopt);
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_EQ(ModeOf(missing), 0700u);

    const fs::path open = Directory(scratch.Path() / "open", 0755);
    EXPECT_EQ(PrepareSocketDirectory(open), std::nullopt);
    EXPECT_EQ(ModeOf(open), 0700u);

    // The private fallback in a home without a cache directory yet.
    const fs::path cache = scratch.Path() / ".cache";
    EXPECT_EQ(PrepareSocketDirectory(cache / "tiltrix-sim"), std::nullopt);
    EXPECT_EQ(ModeOf(cache), 0700u);
    EXPECT_EQ(ModeOf(cache / "tiltrix-sim"), 0700u);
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
