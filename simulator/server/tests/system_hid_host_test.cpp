#include "platform/hid/system_hid_host.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <fstream>

#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"
#include "platform/hid/served/served_hid_host.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::hid {
namespace {

bool Readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

// The served half is covered with a running server elsewhere; here the kernel's half
// must still reach the tools through the one descriptor.
TEST(SystemHidHost, KernelNoticesComeThroughTheCombinedDescriptor) {
    sim::test_support::RuntimeDirectory runtime;
    test_support::FakeSysfs tree;
    SystemHidHost host(std::make_unique<HidrawHost>(tree.SysRoot(), tree.DevRoot(), tree.RunRoot()),
                       std::make_unique<ServedHidHost>());
    int notices = 0;
    host.SetDeviceChangeCallback([&] { ++notices; });
    ASSERT_GE(host.DeviceChangeWaitable(), 0);
    EXPECT_FALSE(Readable(host.DeviceChangeWaitable()));

    std::ofstream(tree.DevRoot() / "hidraw3").put('\0');
    EXPECT_TRUE(Readable(host.DeviceChangeWaitable()));
    host.ProcessDeviceChanges();
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(Readable(host.DeviceChangeWaitable()));
    EXPECT_TRUE(host.EnumerateInterfaces().empty());
}

}  // namespace
}  // namespace tiltrix::hid
