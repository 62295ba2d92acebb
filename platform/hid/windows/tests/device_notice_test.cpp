// Device notices: a message-only window on a thread of its own turns an event signalled,
// and the callbacks run where the caller processes them.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/hid/notice_combiner.h"
#include "platform/hid/windows/device_notice_window.h"
#include "platform/hid/windows/tests/scripted_hid_calls.h"
#include "platform/hid/windows/windows_hid_host.h"

// The notices' header, after <windows.h>.
#include <dbt.h>

namespace tiltrix::hid {
namespace {

// Real waits for another thread to act; only a broken run comes near them.
constexpr DWORD kWaitLimit = 10'000;

// What Windows sends the window when an interface of the registered class comes or goes.
void SendNotice(HWND window, WPARAM event) {
    // Only the size and device type are filled in; the name and class stay zero. SendMessageW
    // returns after the window's procedure has handled the message, so a test can check the
    // waitable straight afterwards without a wait.
    DEV_BROADCAST_DEVICEINTERFACE_W broadcast{};
    broadcast.dbcc_size = sizeof broadcast;
    broadcast.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    ::SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&broadcast));
}

class DeviceNoticeTest : public ::testing::Test {
protected:
    // The plain pointer is taken before the window moves into the host, which owns it from then
    // on.
    DeviceNoticeTest() {
        auto window = std::make_unique<DeviceNoticeWindow>();
        notices = window.get();
        host = std::make_unique<WindowsHidHost>(std::make_shared<ScriptedHidCalls>(),
                                                std::move(window));
    }

    // Borrowed from host, so it is valid only as long as host is.
    DeviceNoticeWindow* notices = nullptr;
    std::unique_ptr<WindowsHidHost> host;
};

TEST_F(DeviceNoticeTest, EachArrivalAndRemovalIsOneCallbackOnTheCallersThread) {
    ASSERT_NE(notices->Window(), nullptr) << "the window registered for notices";
    const NoticeWaitable waitable = host->DeviceChangeWaitable();
    ASSERT_NE(waitable, kNoNoticeWaitable);
    EXPECT_FALSE(NoticeReady(waitable));

    std::vector<std::thread::id> calledOn;
    // The vector has no lock, which is fine only because the callback runs inside
    // ProcessDeviceChanges on this thread; the recorded ids check just that.
    host->SetDeviceChangeCallback([&] { calledOn.push_back(std::this_thread::get_id()); });
    SendNotice(notices->Window(), DBT_DEVICEARRIVAL);
    SendNotice(notices->Window(), DBT_DEVICEREMOVECOMPLETE);
    // Neither an interface's coming nor its going.
    SendNotice(notices->Window(), DBT_DEVICEQUERYREMOVE);
    EXPECT_TRUE(calledOn.empty()) << "nothing runs on the window's thread";
    ASSERT_TRUE(NoticeReady(waitable));

    host->ProcessDeviceChanges();
    // Two entries for three messages: the arrival and the removal are counted separately although
    // they share one signalled event, and the query adds nothing.
    EXPECT_EQ(calledOn, (std::vector{std::this_thread::get_id(), std::this_thread::get_id()}));
    EXPECT_FALSE(NoticeReady(waitable));
}

TEST_F(DeviceNoticeTest, NoticesWithNobodyListeningAreStillTaken) {
    ASSERT_NE(notices->Window(), nullptr);
    SendNotice(notices->Window(), DBT_DEVICEARRIVAL);
    host->ProcessDeviceChanges();
    // Processing must clear the event even with no callback set, or a loop waiting on it would
    // wake again and again.
    EXPECT_FALSE(NoticeReady(host->DeviceChangeWaitable()));

    int calls = 0;
    host->SetDeviceChangeCallback([&] { ++calls; });
    host->ProcessDeviceChanges();
    EXPECT_EQ(calls, 0) << "an old notice is not delivered twice";
}

TEST(WindowsHidHostNotices, HostWithoutNoticesHasNothingToWatch) {
    // A null window stands for a host without notices. The last call has no expectation of its
    // own; it only has to return.
    WindowsHidHost host(std::make_shared<ScriptedHidCalls>(), nullptr);
    EXPECT_EQ(host.DeviceChangeWaitable(), kNoNoticeWaitable);
    host.ProcessDeviceChanges();
}

// The parts are manual-reset events, unsignalled at first, so they stay ready until a test resets
// them. The fixture closes them after the test body, when the combiner local to that body is
// already gone.
class NoticeCombinerTest : public ::testing::Test {
protected:
    ~NoticeCombinerTest() override {
        for (const HANDLE part : parts) ::CloseHandle(part);
    }
    std::vector<NoticeWaitable> parts = {::CreateEventW(nullptr, TRUE, FALSE, nullptr),
                                         ::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

TEST_F(NoticeCombinerTest, ReadyWhileAnyPartIsUntilRearmed) {
    // The absent part sits between the two real ones, so the loop below also shows that the part
    // after the gap is watched.
    NoticeCombiner combiner({parts[0], kNoNoticeWaitable, parts[1]});
    const NoticeWaitable combined = combiner.Waitable();
    ASSERT_NE(combined, kNoNoticeWaitable);
    EXPECT_FALSE(NoticeReady(combined));

    for (const HANDLE part : parts) {
        ::SetEvent(part);
        EXPECT_EQ(::WaitForSingleObject(combined, kWaitLimit), WAIT_OBJECT_0);
        // The part's owner takes its notices, then the combiner watches again.
        ::ResetEvent(part);
        // The part is reset before Rearm; in the other order the combiner would find it still
        // signalled and become ready again, as the next test shows.
        combiner.Rearm();
        EXPECT_FALSE(NoticeReady(combined));
    }
}

TEST_F(NoticeCombinerTest, NoticeLeftAfterRearmMakesItReadyAgain) {
    NoticeCombiner combiner(parts);
    ::SetEvent(parts[1]);
    ASSERT_EQ(::WaitForSingleObject(combiner.Waitable(), kWaitLimit), WAIT_OBJECT_0);
    // The part is left signalled on purpose: a notice not yet taken when the combiner is rearmed
    // must not be lost, so the second wait has to succeed too.
    combiner.Rearm();
    EXPECT_EQ(::WaitForSingleObject(combiner.Waitable(), kWaitLimit), WAIT_OBJECT_0);
}

TEST(NoticeCombiner, NothingToWatchGivesNothing) {
    // With every part absent there is nothing to wait on, and the combiner says so with the same
    // value as an absent part.
    NoticeCombiner combiner({kNoNoticeWaitable});
    EXPECT_EQ(combiner.Waitable(), kNoNoticeWaitable);
}

}  // namespace
}  // namespace tiltrix::hid
