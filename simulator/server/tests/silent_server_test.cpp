// The tools' host against a server that takes connections and then says nothing, as a
// hung or stopped tiltrix-sim does: every call gives up within its limits.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/posix/socket_directory.h"
#include "platform/hid/served/served_hid_host.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::sim {
namespace {

using namespace test_support;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr char kServedSpecialMode[] = "tiltrix-sim:sim-1.1";

// Listens at the socket path and answers nothing but OPEN, which it grants, so that a
// tool holds a handle when the silence starts.
class SilentServer {
public:
    SilentServer() {
        const auto location = served::ServedSocketLocation();
        if (served::PrepareSocketDirectory(location.directory)) return;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, location.socket.c_str(), sizeof address.sun_path - 1);
        listening_ =
            hid::UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (::bind(listening_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                0 &&
            ::listen(listening_.Get(), 16) == 0) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~SilentServer() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof one);
        if (thread_.joinable()) thread_.join();
    }

    bool Listening() const { return thread_.joinable(); }

private:
    void Serve() {
        std::vector<std::unique_ptr<served::LineSocket>> connections;
        for (;;) {
            std::vector<pollfd> watched{{stop_.Get(), POLLIN, 0}, {listening_.Get(), POLLIN, 0}};
            for (const auto& connection : connections) {
                watched.push_back({connection->Descriptor(), POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0 || watched[0].revents != 0) return;
            if (watched[1].revents != 0) {
                hid::UniqueFd accepted(::accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
                if (accepted.IsOpen()) {
                    connections.push_back(
                        std::make_unique<served::LineSocket>(std::move(accepted)));
                }
            }
            // Walking back, so that erasing leaves the indices still to come in place.
            for (std::size_t i = watched.size(); i-- > 2;) {
                if (watched[i].revents != 0 && !GrantOpens(*connections[i - 2])) {
                    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i - 2));
                }
            }
        }
    }

    // False once the tool has hung up.
    static bool GrantOpens(served::LineSocket& connection) {
        std::vector<served::Line> requests;
        const bool open = connection.ReceiveAvailable(requests);
        for (const auto& request : requests) {
            if (request.verb != served::verb::kOpen) continue;
            const served::InterfaceFacts facts{{0xF7A1, 0x0301}, {9, 9}, u"TX000001"};
            connection.Send(served::OkLine(request.sequence, served::EncodeFacts(facts)),
                            served::DeadlineAfter(milliseconds(1000)));
        }
        return open;
    }

    hid::UniqueFd listening_;
    hid::UniqueFd stop_{::eventfd(0, EFD_CLOEXEC)};
    std::thread thread_;
};

class SilentServerTest : public ::testing::Test {
protected:
    RuntimeDirectory runtime;
    hid::ServedHidHost host;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(9);
};

// A bound on hanging, not a measure of speed: each call ends within its limit and margin.
template <typename Call>
auto WithinBound(Call call) {
    const auto start = Clock::now();
    auto result = call();
    EXPECT_LT(Clock::now() - start, kHangBound);
    return result;
}

TEST_F(SilentServerTest, WithoutAServerThereAreNoInterfacesAndOpensFail) {
    EXPECT_TRUE(WithinBound([&] { return host.EnumerateInterfaces(); }).empty());
    for (auto mode : {hid::OpenMode::Query, hid::OpenMode::ReadWrite}) {
        EXPECT_FALSE(WithinBound([&] { return host.Open(kServedSpecialMode, mode); })->IsValid());
    }
}

TEST_F(SilentServerTest, ListingAndQueriesGiveUp) {
    SilentServer server;
    ASSERT_TRUE(server.Listening());
    EXPECT_TRUE(WithinBound([&] { return host.EnumerateInterfaces(); }).empty());
    EXPECT_FALSE(WithinBound([&] {
                     return host.Open(kServedSpecialMode, hid::OpenMode::Query);
                 })->IsValid());
}

TEST_F(SilentServerTest, TransfersOnAnOpenHandleGiveUpAndStayFailed) {
    SilentServer server;
    ASSERT_TRUE(server.Listening());
    auto device = host.Open(kServedSpecialMode, hid::OpenMode::ReadWrite);
    ASSERT_TRUE(device->IsValid());

    // The serial is asked of the server like everything else, so it gives up too.
    EXPECT_EQ(WithinBound([&] { return device->SerialNumber(); }), std::nullopt);
    EXPECT_EQ(WithinBound([&] { return device->Read(buffer, milliseconds(100)); }).status,
              hid::ReadStatus::Failed);
    EXPECT_FALSE(WithinBound([&] { return device->Write(buffer); }));
    EXPECT_FALSE(WithinBound([&] { return device->Flush(); }));
}

TEST_F(SilentServerTest, CancelEndsAReadWaitingOnASilentServer) {
    SilentServer server;
    ASSERT_TRUE(server.Listening());
    auto device = host.Open(kServedSpecialMode, hid::OpenMode::ReadWrite);
    ASSERT_TRUE(device->IsValid());

    std::atomic<bool> done = false;
    hid::ReadResult result;
    std::thread reader([&] {
        result = WithinBound([&] { return device->Read(buffer, milliseconds(30000)); });
        done = true;
    });
    while (!done) {
        device->CancelPendingRead();
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(result.status, hid::ReadStatus::Cancelled);
}

}  // namespace
}  // namespace tiltrix::sim
