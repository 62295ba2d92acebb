#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {
namespace {

bool Readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

class DeviceChangeTest : public ::testing::Test {
protected:
    void Touch(const std::string& name) { std::ofstream(tree_.DevRoot() / name).put('\0'); }
    void Remove(const std::string& name) { std::filesystem::remove(tree_.DevRoot() / name); }
    void Rename(const std::string& from, const std::string& to) {
        std::filesystem::rename(tree_.DevRoot() / from, tree_.DevRoot() / to);
    }

    std::unique_ptr<HidrawHost> CountingHost() {
        auto host = std::make_unique<HidrawHost>(tree_.SysRoot(), tree_.DevRoot(), tree_.RunRoot());
        host->SetDeviceChangeCallback([this] { ++notices_; });
        return host;
    }

    test_support::FakeSysfs tree_;
    int notices_ = 0;
};

// Without udevd the dev directory itself is watched.
TEST_F(DeviceChangeTest, WithoutUdevHidrawNodesComingAndGoingAreNoticed) {
    const auto host = CountingHost();
    ASSERT_GE(host->DeviceChangeWaitable(), 0);
    EXPECT_FALSE(Readable(host->DeviceChangeWaitable()));

    Touch("hidraw5");
    Remove("hidraw5");
    EXPECT_TRUE(Readable(host->DeviceChangeWaitable()));
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 2);
    EXPECT_FALSE(Readable(host->DeviceChangeWaitable()));

    // Renames count on the hidraw side only: away from it, then onto it.
    Touch("hidraw6");
    host->ProcessDeviceChanges();
    Rename("hidraw6", "parked");
    Rename("parked", "hidraw7");
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 5);
}

TEST_F(DeviceChangeTest, WithoutUdevOtherNodesAreIgnored) {
    const auto host = CountingHost();
    Touch("event3");
    Touch("ttyUSB0");
    Remove("event3");
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 0);
    EXPECT_FALSE(Readable(host->DeviceChangeWaitable()));
}

// A memory stick is a device change as much as a module is: its node under bus/usb counts,
// once as it comes and once as it goes, and it lists no interface.
TEST_F(DeviceChangeTest, WithoutUdevAUsbDeviceOfAnyClassIsNoticed) {
    tree_.AddUsbDeviceNode(1, 1);  // the root hub, there before the tool starts
    const auto host = CountingHost();
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 0);

    tree_.AddUsbDeviceNode(1, 7);
    EXPECT_TRUE(Readable(host->DeviceChangeWaitable()));
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 1);
    EXPECT_TRUE(host->EnumerateInterfaces().empty());

    tree_.RemoveUsbDeviceNode(1, 7);
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 2);
    EXPECT_FALSE(Readable(host->DeviceChangeWaitable()));
}

// A bus (or the whole bus tree) that appears after the start is watched from then on; the
// device that came with it counts as one arrival.
TEST_F(DeviceChangeTest, WithoutUdevABusThatAppearsLaterIsWatched) {
    const auto host = CountingHost();
    tree_.AddUsbDeviceNode(2, 1);
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 1);

    tree_.AddUsbDeviceNode(2, 4);
    tree_.AddUsbDeviceNode(3, 1);
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 3);

    tree_.RemoveUsbDeviceNode(2, 4);
    tree_.RemoveUsbDeviceNode(3, 1);
    std::filesystem::remove(tree_.DevRoot() / "bus/usb/003");
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 5);
}

TEST_F(DeviceChangeTest, NoticesWithoutACallbackAreDropped) {
    HidrawHost host(tree_.SysRoot(), tree_.DevRoot(), tree_.RunRoot());
    Touch("hidraw5");
    host.ProcessDeviceChanges();
    EXPECT_FALSE(Readable(host.DeviceChangeWaitable()));

    host.SetDeviceChangeCallback([this] { ++notices_; });
    host.ProcessDeviceChanges();
    EXPECT_EQ(notices_, 0);
}

// Where udevd runs its monitor is the source, so nodes appearing in the dev directory by
// themselves (no udev event) are not reported.
TEST_F(DeviceChangeTest, WithUdevTheDevDirectoryIsNotWatched) {
    if (!UniqueFd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT)).IsOpen()) {
        GTEST_SKIP() << "no uevent netlink sockets here";
    }
    tree_.MarkUdevRunning();
    const auto host = CountingHost();
    ASSERT_GE(host->DeviceChangeWaitable(), 0);
    Touch("hidraw5");
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices_, 0);
}

}  // namespace
}  // namespace tiltrix::hid
