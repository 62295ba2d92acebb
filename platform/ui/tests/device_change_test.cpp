/*
 * Checks how plug and unplug notices reach dialogs that called ReceiveDeviceChanges. The simulated
 * module raises a notice, which must wait for the Qt event loop and stay out of running command
 * handlers. The last test swaps in a host that announces notices on a pipe, to check that the loop
 * watches its descriptor while a window listens and lets go afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <array>
#include <memory>

#include "platform/ui/tests/test_dialog.h"

namespace tiltrix::ui {
namespace {

using namespace fixture;

void RunEventLoopUntil(const std::function<bool()>& done) {
    // Stopping after 20 rounds turns a notice that never comes into a failed expectation, not a
    // hang.
    for (int round = 0; round < 20 && !done(); ++round) QApplication::processEvents();
}

class DeviceChangeTest : public ::testing::Test {
protected:
    TestServices services;
    sim::SimulatedModule module = services.hidHost.AddModule();
    // Declared last, so the dialog goes before the services and the module it listens to.
    TestDialog dialog{services};
};

TEST_F(DeviceChangeTest, ANoticeArrivesWhenTheEventLoopRuns) {
    dialog.ReceiveDeviceChanges();

    module.Unplug();
    EXPECT_EQ(dialog.deviceChanges, 0) << "never inside the code that unplugged";
    QApplication::processEvents();
    EXPECT_EQ(dialog.deviceChanges, 1);

    module.Plug();
    QApplication::processEvents();
    EXPECT_EQ(dialog.deviceChanges, 2);
}

TEST_F(DeviceChangeTest, AnUnplugInsideAHandlerIsHandledAfterTheHandlerReturned) {
    dialog.ReceiveDeviceChanges();
    dialog.OnCommand(kReadButton, [&] {
        dialog.handlerRunning = true;
        module.Unplug();
        // What a message box shown by the handler would do: run an event loop of its own.
        QApplication::processEvents();
        // A second round catches a notice that the first one has only posted.
        QApplication::processEvents();
        dialog.handlerRunning = false;
    });

    dialog.TriggerCommand(kReadButton);
    EXPECT_EQ(dialog.deviceChanges, 0);
    // Putting the notice off must not lose it: it is still due once the handler is out.
    RunEventLoopUntil([&] { return dialog.deviceChanges > 0; });

    EXPECT_EQ(dialog.deviceChanges, 1);
    EXPECT_EQ(dialog.deviceChangesInsideHandlers, 0);
}

TEST_F(DeviceChangeTest, EveryListeningWindowHearsAndAClosedOneStopsListening) {
    dialog.ReceiveDeviceChanges();
    auto second = std::make_unique<TestDialog>(services);
    second->ReceiveDeviceChanges();

    module.Unplug();
    QApplication::processEvents();
    EXPECT_EQ(dialog.deviceChanges, 1);
    EXPECT_EQ(second->deviceChanges, 1);

    module.Plug();
    second.reset();  // with its notice still queued: it must not reach the gone window
    QApplication::processEvents();
    EXPECT_EQ(dialog.deviceChanges, 2) << "the first window still hears";

    module.Unplug();
    QApplication::processEvents();
    EXPECT_EQ(dialog.deviceChanges, 3);
}

// A host that, like the hidraw backend, signals pending notices on a descriptor and calls
// back only from ProcessDeviceChanges.
class DescriptorHost final : public hid::HidHost {
public:
    DescriptorHost() {
        // ASSERT_ macros cannot be used in a constructor, so this records the failure and goes on.
        if (pipe(pipe_.data()) != 0) ADD_FAILURE() << "no pipe";
    }
    ~DescriptorHost() override {
        close(pipe_[0]);
        close(pipe_[1]);
    }
    void Signal() {
        // The unread byte keeps the read end ready, which is what wakes the event loop; its value
        // is not looked at.
        const char byte = 1;
        EXPECT_EQ(write(pipe_[1], &byte, 1), 1);
    }

    std::vector<hid::InterfacePath> EnumerateInterfaces() override { return {}; }
    std::unique_ptr<hid::HidDevice> Open(const hid::InterfacePath& /*path*/,
                                         hid::OpenMode /*mode*/) override {
        ADD_FAILURE() << "nothing to open";
        return nullptr;
    }
    void SetDeviceChangeCallback(DeviceChangeCallback callback) override {
        callback_ = std::move(callback);
    }
    // Lends the read end for waiting; the descriptor stays owned by this host.
    hid::NoticeWaitable DeviceChangeWaitable() const override { return pipe_[0]; }
    bool HasCallback() const { return static_cast<bool>(callback_); }
    void ProcessDeviceChanges() override {
        char byte = 0;
        // Takes one byte per notice, or the descriptor would stay ready and the loop would call
        // again at once. With an empty pipe the read blocks, so call this after a signal.
        while (read(pipe_[0], &byte, 1) != 1) {
        }
        ++processed;
        if (callback_) callback_();
    }

    int processed = 0;

private:
    std::array<int, 2> pipe_{-1, -1};
    DeviceChangeCallback callback_;
};

TEST(DeviceChangeWaitableTest, TheEventLoopWatchesTheHostsDescriptorWhileAWindowListens) {
    TestServices services;
    DescriptorHost host;
    DialogServices withHost{host, services.clock, services.prompts, services.timers};
    auto dialog = std::make_unique<TestDialog>(withHost);
    dialog->ReceiveDeviceChanges();

    QApplication::processEvents();
    EXPECT_EQ(host.processed, 0) << "nothing pending, nothing processed";
    host.Signal();
    RunEventLoopUntil([&] { return dialog->deviceChanges > 0; });
    EXPECT_EQ(host.processed, 1);
    EXPECT_EQ(dialog->deviceChanges, 1);

    dialog.reset();
    EXPECT_FALSE(host.HasCallback()) << "the last window gone, the host is let go";
    host.Signal();
    // Several rounds give a watcher left behind the chance to fire and raise the count.
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    EXPECT_EQ(host.processed, 1) << "and its descriptor is no longer watched";
}

}  // namespace
}  // namespace tiltrix::ui
