#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/hid/hidraw/report_channel.h"

namespace tiltrix::hid {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Only reached when a report that was already sent never shows up, i.e. on a failure.
constexpr auto kReportAlreadySent = 10s;

// A hidraw node that loses its device still hands out the reports it had queued before
// its reads fail, while poll() already shows the hangup. A packet socket pair behaves the
// same when its peer closes, and unlike a pseudo-terminal keeps report boundaries.
TEST(ReportChannelUnplug, QueuedReportsComeOutBeforeTheFailure) {
    std::array<int, 2> ends{};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
    ReportChannel channel{UniqueFd(ends[0]), ReportLayout{{9, 9}, false}};
    UniqueFd device(ends[1]);

    const std::array<Bytes, 2> queued = {Bytes{1, 2, 3, 4, 5, 6, 7, 8}, Bytes{9, 9}};
    for (const Bytes& report : queued) {
        ASSERT_EQ(::write(device.Get(), report.data(), report.size()),
                  static_cast<ssize_t>(report.size()));
    }
    device.Reset();

    for (const Bytes& report : queued) {
        std::array<std::uint8_t, 9> buffer{};
        const ReadResult result = channel.Read(buffer, kReportAlreadySent);
        ASSERT_EQ(result.status, ReadStatus::Ok);
        ASSERT_EQ(result.length, report.size() + 1);
        EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.begin() + 1 + report.size()), report);
    }
    std::array<std::uint8_t, 9> buffer{};
    EXPECT_EQ(channel.Read(buffer, kReportAlreadySent).status, ReadStatus::Failed);
    EXPECT_FALSE(channel.Flush());
}

}  // namespace
}  // namespace tiltrix::hid
