// The served transport on Windows: the user's named pipe, its lock, the checks of the
// user at both ends, and the real program started and stopped as a user's shell would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_hid_host.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/socket_location.h"
#include "platform/hid/served/windows/pipe_name.h"
#include "platform/hid/served/windows/user_identity.h"
#include "platform/windows/windows_api.h"
#include "simulator/module_profile.h"
#include "simulator/server/sim_server.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::sim {
namespace {

using namespace test_support;
using served::Line;
using served::LineSocket;

// The user's SID and the optional instance are joined with a dash. Characters that don't belong in
// a SID are dropped rather than refused: `S-1-5\..\x` loses its backslashes and dots and becomes
// `S-1-5x`. An empty SID still gives a name, `unknown-user`.
TEST(PipeName, HoldsTheUserAndTheInstanceAndNothingElse) {
    struct Case {
        std::wstring sid;
        std::string instance;
        std::wstring name;
    };
    const std::vector<Case> cases = {
        {L"S-1-5-21-1-2-3-1001", "", L"\\\\.\\pipe\\tiltrix-sim-S-1-5-21-1-2-3-1001"},
        {L"S-1-5-21-1-2-3-1001", "t1", L"\\\\.\\pipe\\tiltrix-sim-S-1-5-21-1-2-3-1001-t1"},
        // Nothing that could lead out of the pipe folder or into another user's name.
        {L"S-1-5\\..\\x", "", L"\\\\.\\pipe\\tiltrix-sim-S-1-5x"},
        {std::wstring(), "", L"\\\\.\\pipe\\tiltrix-sim-unknown-user"},
    };
    for (const auto& c : cases) EXPECT_EQ(served::PipeNameFor(c.sid, c.instance), c.name);
}

TEST(PipeName, IsThisUsersAndTakesOnlyAUsableInstance) {
    const auto own = served::OwnUserSid();
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->starts_with(L"S-1-"));
    // The variable belongs to the whole process, so its old value goes back at the end. An unset
    // one is restored as "", which on Windows removes the variable again.
    const auto variable = served::kInstanceVariable;
    const char* saved = std::getenv(variable);
    const std::string restore = saved ? saved : "";
    struct Case {
        std::string instance;
        std::string used;
    };
    // An instance is taken whole or not at all: `a-1_B` passes, while a backslash, dots, a space
    // or one character above kMaxInstanceLength gives the empty instance instead of a trimmed one.
    const std::vector<Case> cases = {{"", ""},
                                     {"a-1_B", "a-1_B"},
                                     {"..\\x", ""},
                                     {"a b", ""},
                                     {std::string(served::kMaxInstanceLength + 1, 'a'), ""}};
    for (const auto& c : cases) {
        ::_putenv_s(variable, c.instance.c_str());
        EXPECT_EQ(served::InstanceFromEnvironment(), c.used) << c.instance;
        // Asked for again after each change, so the path has to follow the variable and can't be
        // kept from an earlier call.
        const std::filesystem::path pipe = served::SocketPath();
        EXPECT_EQ(pipe.wstring(), served::PipeNameFor(*own, c.used));
    }
    ::_putenv_s(variable, restore.c_str());
}

TEST(PeerUser, OnlyTheSameKnownUserIsTrusted) {
    const std::optional<std::wstring> own = L"S-1-5-21-1-2-3-1001";
    EXPECT_TRUE(served::IsTrustedPeer(own, own));
    EXPECT_FALSE(served::IsTrustedPeer(L"S-1-5-21-1-2-3-1002", own));
    EXPECT_FALSE(served::IsTrustedPeer(std::nullopt, own));
    EXPECT_FALSE(served::IsTrustedPeer(own, std::nullopt));
    // Two empty SIDs are equal, yet equality is not enough: an identity that isn't known matches
    // nobody, itself included.
    EXPECT_FALSE(served::IsTrustedPeer(std::wstring(), std::wstring()));
    EXPECT_EQ(served::ProcessUserSid(::GetCurrentProcessId()), served::OwnUserSid());
}

// Windows cancels the transfers a thread started when the thread ends; a read left in
// flight by a thread that gave up waiting must not pass for a broken connection.
TEST(PipeStream, AReadLeftByAThreadThatEndedCostsTheConnectionNothing) {
    auto [serverEnd, clientEnd] = ConnectedPair();
    served::LineSocket server(std::move(serverEnd));
    served::LineSocket client(std::move(clientEnd));
    // With a limit of 0 ms the receive starts its read, finds nothing and gives up. Joining here,
    // before the server sends, makes sure that the thread which started the read has ended by the
    // time the answer arrives.
    std::thread([&client] {
        Line nothing;
        EXPECT_EQ(client.Receive(nothing, served::DeadlineAfter(std::chrono::milliseconds(0))),
                  LineSocket::Received::TimedOut);
    }).join();

    ASSERT_TRUE(server.Send(served::OkLine(7), served::DeadlineAfter(kHangBound)));
    Line answer;
    ASSERT_EQ(client.Receive(answer, served::DeadlineAfter(kHangBound)),
              LineSocket::Received::Line);
    EXPECT_EQ(answer, served::OkLine(7));
}

// An in-process server on a pipe of the test's own, run on a thread until the test ends.
class PipeServerTest : public ::testing::Test {
protected:
    // Start runs on the test's thread, so a refusal shows up in the assertion before a runner
    // exists; only Run, which lasts until the stop, goes to the thread. The assertion leaves just
    // this helper, not the test that called it.
    void StartServer(std::size_t modules = 1) {
        for (std::size_t i = 0; i < modules; ++i) server.Roster().Add("", false);
        ASSERT_EQ(server.Start(), std::nullopt);
        runner = std::thread([this] { server.Run(); });
    }

    // Called by some tests and then again by the destructor, so the joinable check passes over a
    // runner that was joined already or never started. The stop has to be requested before the
    // join, or the join would wait on a server that nobody told to end.
    void StopServer() {
        server.RequestStop();
        if (runner.joinable()) runner.join();
    }

    // The runner must be joined before the members go: it uses `server`, and destroying a
    // std::thread that is still joinable ends the program.
    ~PipeServerTest() override { StopServer(); }

    // Each call opens a connection of its own and drops it on return, so it also shows that the
    // server still takes in new clients. Without a server the answer is a default one.
    static served::ServedConnection::Answer Ask(std::string_view verb,
                                                std::vector<std::string> arguments = {}) {
        const auto connection = served::ServedConnection::Open(served::SocketPath());
        if (!connection) return {};
        return connection->Call(verb, std::move(arguments), served::DeadlineAfter(kHangBound));
    }

    // Declared first, so that the private instance is set before the server is built and is taken
    // back only after the server is destroyed.
    RuntimeDirectory runtime;
    SimServer server;
    std::thread runner;
};

TEST_F(PipeServerTest, TheServerAndAToolTalkOverTheUsersPipe) {
    StartServer(2);
    EXPECT_EQ(server.SocketFile(), served::SocketPath());
    hid::ServedHidHost host;
    // Two interfaces for each of the two modules.
    EXPECT_EQ(host.EnumerateInterfaces().size(), 4u);

    ModuleDevice module;
    ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));
    EXPECT_EQ(module.m_strSerial, u"TX000001");
    // The value written is read back from the same register, so both the request and the module's
    // reply have crossed the pipe.
    EXPECT_TRUE(WriteRegister(module, kRegwrightExchange, 0x0B, 0x5A));
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x0B), 0x5A);
    std::vector<std::uint8_t> report(kJoystickInputLength);
    const auto read = module.Joystick()->Read(report, std::chrono::milliseconds(2000));
    ASSERT_EQ(read.status, hid::ReadStatus::Ok);
    EXPECT_EQ(read.length, kJoystickInputLength);
}

TEST_F(PipeServerTest, ASecondServerIsRefusedWhileOneRunsAndStartsOnceItStopped) {
    StartServer();
    SimServer second;
    const auto refusal = second.Start();
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("already running"), std::string::npos) << *refusal;

    // `server` still exists at this point, so stopping alone must give up the name; the third
    // server can't rely on the first one's destructor.
    StopServer();
    SimServer third;
    EXPECT_EQ(third.Start(), std::nullopt);
}

// A program that made the pipe's name first (another user's, or one that speaks no
// protocol) is noticed, not served beside.
TEST_F(PipeServerTest, ANameTakenByAStrangerIsRefused) {
    const std::filesystem::path pipe = served::SocketPath();
    // Held until the end of the test, so the name stays taken for both the server's start and the
    // tool's attempt to connect. The refusal says "is taken", unlike the "already running" that a
    // second server of ours gets.
    const served::UniqueHandle squatter(::CreateNamedPipeW(
        pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT,
        PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(squatter.IsOpen());
    const auto refusal = server.Start();
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("is taken"), std::string::npos) << *refusal;
    EXPECT_FALSE(served::ServedConnection::Open(served::SocketPath()))
        << "a pipe without a server of ours is not trusted";
}

TEST_F(PipeServerTest, AToolFindsNoServerWhereNoneRuns) {
    EXPECT_FALSE(served::ServedConnection::Open(served::SocketPath()));
    hid::ServedHidHost host;
    EXPECT_TRUE(host.EnumerateInterfaces().empty());
}

// Many tools at once: every one is taken in, though the server waits on one instance
// at a time.
TEST_F(PipeServerTest, ManyClientsAtOnceAreAllServed) {
    StartServer();
    constexpr std::size_t kClients = 80;
    std::vector<std::unique_ptr<served::ServedConnection>> connections;
    // All 80 connections are open together before the first one asks anything, so a server that
    // took in a client only after finishing with the one before would fail here.
    for (std::size_t i = 0; i < kClients; ++i) {
        connections.push_back(served::ServedConnection::Open(served::SocketPath()));
        ASSERT_TRUE(connections.back()) << "client " << i;
    }
    for (auto& connection : connections) {
        EXPECT_EQ(connection->Call(served::verb::kList, {}, served::DeadlineAfter(kHangBound)).kind,
                  served::ServedConnection::Answer::Kind::Ok);
    }
}

TEST_F(PipeServerTest, AClientThatGoesAwayMidRequestCostsTheOthersNothing) {
    // Each client lives in a block of its own, and the closing brace is what hangs up. The
    // requests after the blocks come over fresh connections.
    StartServer();
    {
        // Half a request, then gone.
        served::ByteStream half(served::ConnectToServer(served::SocketPath()));
        ASSERT_TRUE(half.IsOpen());
        ASSERT_TRUE(half.Push("MODULES 1"));
    }
    {
        // A read that waits on the module, which answers nothing unasked, then gone
        // before its answer.
        served::LineSocket raw(served::ConnectToServer(served::SocketPath()));
        Line answer;
        ASSERT_TRUE(raw.Send({std::string(served::verb::kOpen), 1, {"sim-1.0"}},
                             served::DeadlineAfter(kHangBound)));
        // The grant is awaited first, so the READ goes out on an interface that is known to be
        // open. The answer to the READ itself is never received.
        ASSERT_EQ(raw.Receive(answer, served::DeadlineAfter(kHangBound)),
                  LineSocket::Received::Line);
        ASSERT_EQ(answer.verb, served::verb::kOk);
        ASSERT_TRUE(raw.Send({std::string(served::verb::kRead), 2, {"5000", "64"}},
                             served::DeadlineAfter(kHangBound)));
    }
    const auto listed = Ask(served::verb::kModules);
    EXPECT_EQ(listed.kind, served::ServedConnection::Answer::Kind::Ok);
    // The one module still lists both its interfaces, so the clients that left took nothing with
    // them.
    EXPECT_EQ(Ask(served::verb::kList).values.size(), 2u);
}

TEST_F(PipeServerTest, AToolHearsOfTheServerAndItsModulesComingAndGoing) {
    // The host watches before any server exists, so the server's arrival is itself the first
    // notice. The waits compare with ==, so each event must bring exactly one notice: a jump from
    // 1 to 3 would pass over 2 and run into the limit.
    hid::ServedHidHost host;
    int notices = 0;
    host.SetDeviceChangeCallback([&notices] { ++notices; });
    StartServer();
    EXPECT_TRUE(AwaitNotices(host, [&] { return notices == 1; })) << "the server arrived";
    ASSERT_EQ(Ask(served::verb::kUnplug, {"TX000001"}).kind,
              served::ServedConnection::Answer::Kind::Ok);
    EXPECT_TRUE(AwaitNotices(host, [&] { return notices == 2; })) << "the unplug";
    ASSERT_EQ(Ask(served::verb::kPlug, {"TX000001"}).kind,
              served::ServedConnection::Answer::Kind::Ok);
    EXPECT_TRUE(AwaitNotices(host, [&] { return notices == 3; })) << "the plug";
    StopServer();
    EXPECT_TRUE(AwaitNotices(host, [&] { return notices == 4; })) << "the server left";
}

// The real program, as a user's shell runs it.
class PipeProcessTest : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test early, so no background server outlives it.
    // `runtime` is still set here, which lets the command find this test's server; its result is
    // ignored, as there may be none left to stop.
    ~PipeProcessTest() override { RunTool({"stop"}); }

    RuntimeDirectory runtime;
};

TEST_F(PipeProcessTest, StartServesInTheBackgroundUntilStopped) {
    // The quote and the backslash in the serial have to survive the command line on the way to the
    // server. One serial for three modules names the first; the others get TX000001 and TX000002.
    const auto started = RunTool({"start", "--modules", "3", "--serial", "A\"b\\"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    EXPECT_NE(started.out.find("serving 3 module(s)"), std::string::npos) << started.out;

    const auto listed = RunTool({"list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "A\"b\\ Tiltrix plugged 0.000 0.000 1.000 none\n"
              "TX000001 Tiltrix plugged 0.000 0.000 1.000 none\n"
              "TX000002 Tiltrix plugged 0.000 0.000 1.000 none\n");

    // `serve` would stay in the foreground if it were let in, so its prompt exit with 1 is part of
    // the check.
    for (const char* command : {"start", "serve"}) {
        const auto again = RunTool({command});
        EXPECT_EQ(again.exitCode, 1) << command;
        EXPECT_NE(again.err.find("already running"), std::string::npos) << again.err;
    }

    const auto stopped = RunTool({"stop"});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    // Asked straight after `stop` returns, with no wait between, so `stop` may only return once
    // the server can no longer be reached.
    const auto late = RunTool({"list"});
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.err.find("no simulator is running"), std::string::npos) << late.err;

    // Stopped means gone: a new server may start at once.
    const auto restarted = RunTool({"start"});
    EXPECT_EQ(restarted.exitCode, 0) << restarted.err;
}

TEST_F(PipeProcessTest, AKilledServerIsNoticedAndANewOneMayStart) {
    // Run as a child of the test, which gives it a process to kill; a server begun with `start`
    // would be out of its hands.
    ServeProcess serving({"--modules", "1"});
    hid::ServedHidHost host;
    int notices = 0;
    host.SetDeviceChangeCallback([&notices] { ++notices; });
    // The condition is what the host can list, not a count of notices, so it doesn't matter how
    // many arrive while the server comes up. The longer process limit allows for launching a
    // program.
    ASSERT_TRUE(AwaitNotices(
        host, [&] { return !host.EnumerateInterfaces().empty(); }, kProcessLimit));
    ModuleDevice module;
    // Found before the kill, so that the module holds open handles when its server dies.
    ASSERT_TRUE(FindModule(host, module, kRegwrightDiscovery));

    serving.Kill();
    EXPECT_FALSE(TryReadRegister(module, kRegwrightExchange, 0x0B)) << "its handles fail";
    // The killed server had no chance to tidy up, and still nothing it left may block the name.
    // The fixture's destructor stops this new server.
    const auto started = RunTool({"start"});
    EXPECT_EQ(started.exitCode, 0) << started.err;
}

}  // namespace
}  // namespace tiltrix::sim
