// The system's own host against whatever HID interfaces this Windows (or Wine) lists. None
// of them is a module here, so nothing may be taken for one; every read must end in time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "modulelink/discovery.h"
#include "modulelink/sensor_protocol.h"
#include "platform/hid/os_hid_host.h"

namespace tiltrix::hid {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kReadLimit{100};
// Generous: a read that ends at its limit takes a little longer, one that hangs for ever.
constexpr milliseconds kReadMustEndWithin{5000};

const char* StatusName(ReadStatus status) {
    switch (status) {
        case ReadStatus::Ok:
            return "report";
        case ReadStatus::TimedOut:
            return "timed out";
        case ReadStatus::Cancelled:
            return "cancelled";
        case ReadStatus::Failed:
            return "failed";
    }
    return "?";
}

bool IsModuleInterface(HidDevice& probe) {
    const auto attributes = probe.Attributes();
    return attributes && ModuleFamily(*attributes, true) != nullptr;
}

TEST(SystemHidInterfaces, ListedOpenedAndReadWithinTheLimit) {
    auto host = MakeOperatingSystemHidHost();
    const auto paths = host->EnumerateInterfaces();
    RecordProperty("interfaces", static_cast<int>(paths.size()));
    EXPECT_EQ(host->EnumerateInterfaces(), paths) << "the same order twice";
    int position = 0;
    for (const auto& path : paths) {
        auto probe = host->Open(path, OpenMode::Query);
        ASSERT_TRUE(probe->IsValid()) << path;
        EXPECT_TRUE(probe->Attributes().has_value()) << path;

        auto device = host->Open(path, OpenMode::ReadWrite);
        std::vector<std::uint8_t> buffer(64);
        const auto start = steady_clock::now();
        const ReadResult result = device->Read(buffer, kReadLimit);
        const auto took = steady_clock::now() - start;
        RecordProperty("read " + std::to_string(position++), StatusName(result.status));
        EXPECT_LT(took, kReadMustEndWithin) << path;
        if (!device->IsValid()) {
            // Windows keeps keyboards and mice to itself; the handle still answers.
            EXPECT_EQ(result.status, ReadStatus::Failed) << path;
            continue;
        }
        const auto caps = device->Capabilities();
        ASSERT_TRUE(caps.has_value()) << path;
        if (caps->inputReportLength == 0) {
            EXPECT_EQ(result.status, ReadStatus::Failed) << path;
        } else {
            EXPECT_TRUE(result.status == ReadStatus::Ok || result.status == ReadStatus::TimedOut)
                << path << " status " << static_cast<int>(result.status);
            if (result.status == ReadStatus::TimedOut) {
                EXPECT_GE(took, kReadLimit / 2) << path;
            }
            // Counted by reading what is queued; a stack without a flush call does it too.
            EXPECT_TRUE(device->Flush().has_value()) << path;
        }
    }
}

// A read with a long limit on a real handle, ended from another thread.
TEST(SystemHidInterfaces, CancelEndsARealRead) {
    auto host = MakeOperatingSystemHidHost();
    std::unique_ptr<HidDevice> device;
    for (const auto& path : host->EnumerateInterfaces()) {
        auto candidate = host->Open(path, OpenMode::ReadWrite);
        const auto caps = candidate->Capabilities();
        if (candidate->IsValid() && caps && caps->inputReportLength > 0) {
            device = std::move(candidate);
            break;
        }
    }
    if (!device) GTEST_SKIP() << "no interface here can be read";
    std::atomic<bool> done{false};
    ReadResult result;
    std::thread reader([&] {
        std::vector<std::uint8_t> buffer(64);
        result = device->Read(buffer, milliseconds(60'000));
        done = true;
    });
    // A cancel before the read waits does nothing, so it is repeated until the read ends.
    const auto giveUp = steady_clock::now() + kReadMustEndWithin;
    while (!done && steady_clock::now() < giveUp) {
        device->CancelPendingRead();
        std::this_thread::yield();
    }
    const bool ended = done;
    if (!ended) device->CancelPendingRead();
    reader.join();
    EXPECT_TRUE(ended) << "the read did not end on its cancel";
    // A report may come first from an input device somebody moves.
    EXPECT_TRUE(result.status == ReadStatus::Cancelled || result.status == ReadStatus::Ok)
        << StatusName(result.status);
}

TEST(SystemHidInterfaces, DiscoveryTakesOnlyModules) {
    auto host = MakeOperatingSystemHidHost();
    bool anyModule = false;
    for (const auto& path : host->EnumerateInterfaces()) {
        anyModule = anyModule || IsModuleInterface(*host->Open(path, OpenMode::Query));
    }
    ModuleDevice module;
    EXPECT_EQ(FindModule(*host, module, kRegwrightDiscovery), anyModule);
    SerialList serials;
    ListModuleSerials(*host, serials);
    if (!anyModule) {
        EXPECT_EQ(module.Joystick(), nullptr);
        for (const auto& serial : serials) EXPECT_TRUE(serial.empty());
    }
}

TEST(SystemHidInterfaces, NoticesCanBeWatched) {
    auto host = MakeOperatingSystemHidHost();
    const NoticeWaitable waitable = host->DeviceChangeWaitable();
    ASSERT_NE(waitable, kNoNoticeWaitable);
    int calls = 0;
    host->SetDeviceChangeCallback([&] { ++calls; });
    // Nothing is plugged in while the test runs.
    EXPECT_FALSE(NoticeReady(waitable));
    host->ProcessDeviceChanges();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tiltrix::hid
