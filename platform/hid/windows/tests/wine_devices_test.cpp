// The system's own host against whatever HID interfaces this Windows (or Wine) lists. None
// of them is a module here, so nothing may be taken for one; every read must end in time.
#include <gtest/gtest.h>

#include <chrono>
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

bool IsModuleInterface(HidDevice& probe) {
    const auto attributes = probe.Attributes();
    return attributes && ModuleFamily(*attributes, true) != nullptr;
}

TEST(SystemHidInterfaces, ListedOpenedAndReadWithinTheLimit) {
    auto host = MakeOperatingSystemHidHost();
    const auto paths = host->EnumerateInterfaces();
    RecordProperty("interfaces", static_cast<int>(paths.size()));
    EXPECT_EQ(host->EnumerateInterfaces(), paths) << "the same order twice";
    for (const auto& path : paths) {
        auto probe = host->Open(path, OpenMode::Query);
        ASSERT_TRUE(probe->IsValid()) << path;
        EXPECT_TRUE(probe->Attributes().has_value()) << path;

        auto device = host->Open(path, OpenMode::ReadWrite);
        std::vector<std::uint8_t> buffer(64);
        const auto start = steady_clock::now();
        const ReadResult result = device->Read(buffer, kReadLimit);
        const auto took = steady_clock::now() - start;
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
        }
    }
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
