// One connection of the server against a client the test plays, and the server's care for
// its threads: a flooding client costs a bounded amount and holds up nobody.
#include "simulator/server/server_connection.h"

#include <gtest/gtest.h>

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

// The server's end of a connection, served on a thread of its own; the test is the client.
class ServerConnectionTest : public ::testing::Test {
protected:
    ServerConnectionTest() {
        roster.Add("", false);
        auto [server, clientEnd] = ConnectedPair();
        client = std::make_unique<served::ByteStream>(std::move(clientEnd));
        served = std::async(
            std::launch::async,
            [this, end = std::make_shared<served::StreamHandle>(std::move(server))]() mutable {
                return ServeConnection(std::move(*end), services);
            });
    }

    // Sends all of `text` within the bound.
    bool SendAll(const std::string& text) {
        std::string pending = text;
        const auto deadline = served::DeadlineAfter(kHangBound);
        while (!pending.empty() && std::chrono::steady_clock::now() < deadline) {
            const auto left = client->Push(pending);
            if (!left) return false;
            pending.erase(0, *left);
            if (!pending.empty()) client->Wait(false, true, served::PollTimeoutUntil(deadline));
        }
        return pending.empty();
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
    std::unique_ptr<served::ByteStream> client;
    std::future<ConnectionRecord> served;
};

TEST_F(ServerConnectionTest, AClientThatDoesNotReadIsHungUpOnWithBoundedBuffers) {
    FloodPlan silent;
    silent.readsAnswers = false;
    const FloodOutcome flood = Flood(*client, silent);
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
    const FloodOutcome flood = Flood(*client, reading);
    EXPECT_EQ(flood.answersInOrder, kRequests);
    EXPECT_FALSE(flood.strayAnswer);
    EXPECT_FALSE(flood.hungUp);

    client.reset();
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
    const FloodOutcome flood = Flood(*client, stopping);
    EXPECT_TRUE(flood.hungUp);
    EXPECT_GE(flood.answersInOrder, kAnswersBeforeStop);
    const auto record = Ended();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->serverStopped);
}

// What a client sent before it left is still done, though nobody reads the answers.
TEST_F(ServerConnectionTest, RequestsSentBeforeAHangUpAreStillTaken) {
    const std::string requests = "UNPLUG 1 TX000001\nMODULES 2\n";
    ASSERT_TRUE(SendAll(requests));
    EndSending(client);
    const auto record = Ended();
    ASSERT_TRUE(record);
#ifdef _WIN32
    // A pipe has no half-close: a client that left cannot take the answers either.
    EXPECT_EQ(record->channel, State::SocketFailed);
#else
    EXPECT_EQ(record->channel, State::PeerLeft);
#endif
    EXPECT_TRUE(host.EnumerateInterfaces().empty()) << "the module was unplugged";
}

TEST_F(ServerConnectionTest, GarbageEndsTheConnection) {
    const std::string garbage = "MODULES 1\nnot a line\n";
    ASSERT_TRUE(SendAll(garbage));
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
