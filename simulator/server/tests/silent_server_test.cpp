// The tools' host against a server that takes connections and then says nothing, as a
// hung or stopped tiltrix-sim does: every call gives up within its limits.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/hid/served/doorbell.h"
#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/served_hid_host.h"
#include "platform/hid/served/socket_location.h"
#include "simulator/server/server_socket.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::sim {
namespace {

using namespace test_support;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr char kServedSpecialMode[] = "tiltrix-sim:sim-1.1";

// Listens where the tools look and answers nothing but OPEN, which it grants, so that a
// tool holds a handle when the silence starts.
class SilentServer {
public:
    SilentServer() {
        std::string refusal;
        socket_ = ServerSocket::Open(served::ServedSocketLocation(), refusal);
        if (socket_) thread_ = std::thread([this] { Serve(); });
    }
    ~SilentServer() {
        stop_.Ring();
        if (thread_.joinable()) thread_.join();
        for (auto& connection : connections_) connection.join();
    }

    bool Listening() const { return thread_.joinable(); }

private:
    void Serve() {
        for (;;) {
            const std::array<hid::NoticeWaitable, 2> watched{stop_.Waitable(),
                                                             socket_->ArrivalWaitable()};
            if (served::WaitForAny(watched, served::kWaitForever) != 1) return;
            while (auto accepted = socket_->Accept()) {
                auto handle = std::make_shared<served::StreamHandle>(std::move(*accepted));
                connections_.emplace_back([this, handle] {
                    served::LineSocket connection(std::move(*handle));
                    GrantOpens(connection);
                });
            }
        }
    }

    // Until the tool hangs up or the server stops.
    void GrantOpens(served::LineSocket& connection) {
        for (;;) {
            served::Line request;
            if (connection.Receive(request, served::Deadline::max(), stop_.Waitable()) !=
                served::LineSocket::Received::Line) {
                return;
            }
            if (request.verb != served::verb::kOpen) continue;
            const served::InterfaceFacts facts{{0xF7A1, 0x0301}, {9, 9}, u"TX000001"};
            connection.Send(served::OkLine(request.sequence, served::EncodeFacts(facts)),
                            served::DeadlineAfter(milliseconds(1000)));
        }
    }

    std::unique_ptr<ServerSocket> socket_;
    served::Doorbell stop_;
    std::thread thread_;
    std::vector<std::thread> connections_;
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
