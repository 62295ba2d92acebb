// One connection of the server against a client the test plays, and the server's care for
// its threads: a flooding client costs a bounded amount and holds up nobody.
#include "simulator/server/server_connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <future>
#include <system_error>
#include <thread>

#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/socket_location.h"
#include "platform/test_clock.h"
#include "simulator/server/connection_limits.h"
#include "simulator/server/sim_server.h"
#include "simulator/server/tests/sim_test_support.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::sim {
namespace {

using namespace test_support;
using State = PeerChannel::State;

// The server's end of a socket pair, served on a thread of its own; the test is the client.
class ServerConnectionTest : public ::testing::Test {
protected:
    ServerConnectionTest() {
        roster.Add("", false);
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
            throw std::system_error(errno, std::generic_category(), "socketpair");
        }
        client = hid::UniqueFd(ends[0]);
        served = std::async(std::launch::async, [this, server = ends[1]] {
            return ServeConnection(hid::UniqueFd(server), services);
        });
    }

    ~ServerConnectionTest() override {
        stop.Request();
        if (served.valid()) served.wait();
    }

    // How the connection ended; nothing when it is still being served at the bound.
    std::optional<ConnectionRecord> Ended() {
        if (served.wait_for(kHangBound) != std::future_status::ready) return std::nullopt;
        return served.get();
    }

    TestClock clock;
    SimulatedHidHost host{clock};
    ModuleRoster roster{host};
    WatcherRegistry watchers;
    StopSignal stop;
    ServerServices services{host, roster, watchers, stop};
    hid::UniqueFd client;
    std::future<ConnectionRecord> served;
};

TEST_F(ServerConnectionTest, AClientThatDoesNotReadIsHungUpOnWithBoundedBuffers) {
    FloodPlan silent;
    silent.readsAnswers = false;
    const FloodOutcome flood = Flood(client.Get(), silent);
    EXPECT_TRUE(flood.hungUp) << flood.requestsSent << " requests sent";
    const auto record = Ended();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channel, State::Overrun);
    EXPECT_FALSE(record->serverStopped);
    EXPECT_LE(record->mostBuffered, kMaxBufferedBytes);
}

// Far more answers than the server may hold at once, to a client that reads as it asks.
TEST_F(ServerConnectionTest, AClientThatReadsGetsEveryAnswerInOrder) {
    constexpr std::size_t kRequests = 5000;
    FloodPlan reading;
    reading.requests = kRequests;
    const FloodOutcome flood = Flood(client.Get(), reading);
    EXPECT_EQ(flood.answersInOrder, kRequests);
    EXPECT_FALSE(flood.strayAnswer);
    EXPECT_FALSE(flood.hungUp);

    client.Reset();
    const auto record = Ended();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channel, State::PeerLeft);
    EXPECT_LE(record->mostBuffered, kMaxBufferedBytes);
}

TEST_F(ServerConnectionTest, AStopEndsTheConnectionWhileTheClientKeepsAsking) {
    constexpr std::size_t kAnswersBeforeStop = 500;
    FloodPlan stopping;
    stopping.onAnswer = [this](std::size_t answers) {
        if (answers == kAnswersBeforeStop) stop.Request();
    };
    const FloodOutcome flood = Flood(client.Get(), stopping);
    EXPECT_TRUE(flood.hungUp);
    EXPECT_GE(flood.answersInOrder, kAnswersBeforeStop);
    const auto record = Ended();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->serverStopped);
}

// What a client sent before it left is still done, though nobody reads the answers.
TEST_F(ServerConnectionTest, RequestsSentBeforeAHangUpAreStillTaken) {
    const std::string requests = "UNPLUG 1 TX000001\nMODULES 2\n";
    ASSERT_EQ(::send(client.Get(), requests.data(), requests.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(requests.size()));
    ::shutdown(client.Get(), SHUT_WR);
    const auto record = Ended();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channel, State::PeerLeft);
    EXPECT_TRUE(host.EnumerateInterfaces().empty()) << "the module was unplugged";
}

TEST_F(ServerConnectionTest, GarbageEndsTheConnection) {
    const std::string garbage = "MODULES 1\nnot a line\n";
    ASSERT_EQ(::send(client.Get(), garbage.data(), garbage.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(garbage.size()));
    const auto record = Ended();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channel, State::Broken);
}

// Stops the server and waits for its Run, whatever the test's end.
class RunningServer {
public:
    explicit RunningServer(SimServer& server)
        : server_(server), thread_([this] { server_.Run(); }) {}
    ~RunningServer() {
        server_.RequestStop();
        thread_.join();
    }

private:
    SimServer& server_;
    std::thread thread_;
};

TEST(SimServerThreads, AFailedThreadStartHangsUpOnThatClientAndServesTheNext) {
    RuntimeDirectory runtime;
    std::atomic<int> starts = 0;
    SimServer server([&starts](std::function<void()> work) {
        if (starts++ == 0)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(work));
    });
    ASSERT_EQ(server.Start(), std::nullopt);
    RunningServer running(server);

    served::Line answer;
    served::LineSocket refused(served::ConnectToServer(served::SocketPath()));
    EXPECT_EQ(refused.Receive(answer, served::DeadlineAfter(kHangBound)),
              served::LineSocket::Received::Closed);

    served::LineSocket next(served::ConnectToServer(served::SocketPath()));
    ASSERT_TRUE(
        next.Send({std::string(served::verb::kList), 1, {}}, served::DeadlineAfter(kHangBound)));
    ASSERT_EQ(next.Receive(answer, served::DeadlineAfter(kHangBound)),
              served::LineSocket::Received::Line);
    EXPECT_EQ(answer, served::OkLine(1));
    EXPECT_EQ(starts, 2);
}

}  // namespace
}  // namespace tiltrix::sim
