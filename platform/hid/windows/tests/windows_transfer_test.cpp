// Reports through overlapped transfers: lengths from the capabilities, time limits that
// end every transfer before the call returns, and a device that goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/hid/windows/overlapped_channel.h"
#include "platform/hid/windows/tests/scripted_hid_calls.h"
#include "platform/hid/windows/windows_hid_host.h"

namespace tiltrix::hid {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

const std::wstring kPath = L"\\\\?\\hid#vid_1234&pid_0001&mi_01#7&1&0&0000#{x}";
// Input reports are 5 bytes and output reports 6; the lengths differ so that using one for the
// other shows up.
constexpr HidCaps kCaps{5, 6};

class WindowsTransferTest : public ::testing::Test {
protected:
    // The capabilities are a parameter so that a derived fixture can open the same interface with
    // other lengths. The device comes last because opening it needs the host and the scripted
    // calls.
    explicit WindowsTransferTest(HidCaps caps = kCaps)
        : calls(std::make_shared<ScriptedHidCalls>(std::vector<ScriptedInterface>{
              {kPath, HidAttributes{0x1234, 0x0001}, u"TX1", caps, true}})),
          host(calls, nullptr),
          device(host.Open(std::string(kPath.begin(), kPath.end()), OpenMode::ReadWrite)) {}

    std::shared_ptr<ScriptedHidCalls> calls;
    WindowsHidHost host;
    std::unique_ptr<HidDevice> device;
};

TEST_F(WindowsTransferTest, WritesExactlyTheOutputReportLength) {
    ASSERT_TRUE(device->IsValid());
    EXPECT_TRUE(device->Write(Bytes{0x00, 0x82, 0x94}));
    EXPECT_TRUE(device->Write(Bytes{0x00, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Three bytes are filled up with zeros to six, and nine bytes are cut to the first six.
    const std::vector<Bytes> expected = {{0x00, 0x82, 0x94, 0, 0, 0}, {0x00, 1, 2, 3, 4, 5}};
    EXPECT_EQ(calls->Written(), expected);
}

TEST_F(WindowsTransferTest, WriteFailsWhenTheReportDoesNotGoOut) {
    // A cancel is due only when the time limit passes with the transfer still under way; one that
    // was refused or ended by itself has nothing left to cancel.
    struct Case {
        const char* name;
        TransferStep step;
        int cancels;
    };
    const std::vector<Case> cases = {
        {"refused", TransferStep::RefusedAtStart(ERROR_DEVICE_NOT_CONNECTED), 0},
        {"no taker within the limit", TransferStep::Silent(), 1},
        {"device gone while waiting", TransferStep::EndsWith(ERROR_DEVICE_NOT_CONNECTED), 0},
    };
    for (const auto& [name, step, cancels] : cases) {
        // The script keeps a running count, so each case looks at the difference.
        const int cancelsBefore = calls->Cancels();
        calls->AddWrite(step);
        EXPECT_FALSE(device->Write(Bytes{0x00, 0x02})) << name;
        EXPECT_EQ(calls->Cancels() - cancelsBefore, cancels) << name;
    }
    // Three cases but two waits: a write refused at its start never gets as far as waiting.
    EXPECT_EQ(calls->Waits(),
              (std::vector<DWORD>{static_cast<DWORD>(kOutputReportTimeLimit.count()),
                                  static_cast<DWORD>(kOutputReportTimeLimit.count())}));
}

TEST_F(WindowsTransferTest, ReadEndsAsTheTransferEnds) {
    const Bytes report = {0x00, 0x11, 0x22, 0x33, 0x44};
    struct Case {
        const char* name;
        TransferStep step;
        ReadStatus status;
        std::size_t length;
        int cancels;
    };
    // A cancel can lose the race with an arriving report, and then the report counts: Ok with 5
    // bytes, though one cancel was made. An abort that no cancel of ours caused is a failure,
    // neither a time-out nor a cancellation.
    const std::vector<Case> cases = {
        {"queued already", TransferStep::Queued(report), ReadStatus::Ok, 5, 0},
        {"arrives in time", TransferStep::Arrives(report), ReadStatus::Ok, 5, 0},
        {"nothing comes", TransferStep::Silent(), ReadStatus::TimedOut, 0, 1},
        {"arrives as the limit cancels it", TransferStep::ArrivesAtTheLimit(report), ReadStatus::Ok,
         5, 1},
        {"unplugged while waiting", TransferStep::EndsWith(ERROR_DEVICE_NOT_CONNECTED),
         ReadStatus::Failed, 0, 0},
        {"aborted by Windows, not by us", TransferStep::EndsWith(ERROR_OPERATION_ABORTED),
         ReadStatus::Failed, 0, 0},
        {"refused", TransferStep::RefusedAtStart(ERROR_INVALID_HANDLE), ReadStatus::Failed, 0, 0},
    };
    for (const auto& [name, step, status, length, cancels] : cases) {
        const int cancelsBefore = calls->Cancels();
        calls->AddRead(step);
        // The filler differs from every byte of the report, so a byte that was never copied fails
        // the comparison below.
        Bytes buffer(kCaps.inputReportLength, 0xEE);
        const ReadResult result = device->Read(buffer, milliseconds(250));
        EXPECT_EQ(result.status, status) << name;
        EXPECT_EQ(result.length, length) << name;
        EXPECT_EQ(calls->Cancels() - cancelsBefore, cancels) << name;
        if (status == ReadStatus::Ok) {
            EXPECT_EQ(buffer, report) << name;
        }
    }
}

TEST_F(WindowsTransferTest, ReadWaitsTheTimeLimitItIsGiven) {
    // Negative limits become 0. 0x1'0000'0000 does not fit a DWORD and would be cut to 0, while
    // INFINITE itself would wait for ever, so long limits stop one short of it.
    const std::vector<std::pair<milliseconds, DWORD>> cases = {
        {milliseconds(250), 250},
        {milliseconds(0), 0},
        {milliseconds(-5), 0},
        {milliseconds(0x1'0000'0000LL), INFINITE - 1},
    };
    for (const auto& [timeout, waited] : cases) {
        calls->AddRead(TransferStep::Silent());
        Bytes buffer(kCaps.inputReportLength);
        EXPECT_EQ(device->Read(buffer, timeout).status, ReadStatus::TimedOut);
        EXPECT_EQ(calls->Waits().back(), waited) << timeout.count();
    }
}

// Windows wants the whole input report length; a shorter buffer gets what fits.
TEST_F(WindowsTransferTest, ShortBufferGetsTheReportsBeginning) {
    calls->AddRead(TransferStep::Queued({0x00, 0x11, 0x22, 0x33, 0x44}));
    // The transfer itself moves 5 bytes, but the result reports the 3 that were copied.
    Bytes buffer(3);
    const ReadResult result = device->Read(buffer, milliseconds(10));
    EXPECT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(result.length, 3u);
    EXPECT_EQ(buffer, (Bytes{0x00, 0x11, 0x22}));
}

TEST_F(WindowsTransferTest, CancelEndsAReadWaitingOnAnotherThread) {
    calls->AddRead(TransferStep::UntilCancelled());
    ReadResult result;
    std::thread reader([&] {
        Bytes buffer(kCaps.inputReportLength);
        // The limit is far longer than the test should take, so the read can end as Cancelled only
        // through the other thread.
        result = device->Read(buffer, milliseconds(60'000));
    });
    // The cancel must come after the read has begun to wait, since one made earlier has no effect
    // on it.
    ASSERT_TRUE(calls->AwaitReadWaiting());
    device->CancelPendingRead();
    // The result is written by the reader thread and may be looked at only after the join.
    reader.join();
    EXPECT_EQ(result.status, ReadStatus::Cancelled);
}

TEST_F(WindowsTransferTest, CancelWithNoReadWaitingLeavesTheNextReadAlone) {
    // A cancel is not remembered: with no transfer under way it asks Windows for nothing, and the
    // later read gets its report.
    device->CancelPendingRead();
    calls->AddRead(TransferStep::Arrives({0x00, 1, 2, 3, 4}));
    Bytes buffer(kCaps.inputReportLength);
    EXPECT_EQ(device->Read(buffer, milliseconds(100)).status, ReadStatus::Ok);
    EXPECT_EQ(calls->Cancels(), 0);
}

TEST_F(WindowsTransferTest, FlushCountsWhatItDiscards) {
    struct Case {
        const char* name;
        std::vector<TransferStep> steps;
        std::optional<std::size_t> discarded;
    };
    // A report that slips in as the empty-handed look is cancelled still counts as discarded. Any
    // failure gives no count at all, even after one report was already thrown away, so an empty
    // queue (0) and a lost device stay distinct.
    const std::vector<Case> cases = {
        {"empty", {}, 0u},
        {"two queued", {TransferStep::Queued({0, 1}), TransferStep::Queued({0, 2})}, 2u},
        {"one arriving as it looks", {TransferStep::ArrivesAtTheLimit({0, 1})}, 1u},
        {"device gone", {TransferStep::RefusedAtStart(ERROR_DEVICE_NOT_CONNECTED)}, std::nullopt},
        {"gone after one",
         {TransferStep::Queued({0, 1}), TransferStep::EndsWith(ERROR_DEVICE_NOT_CONNECTED)},
         std::nullopt},
        {"aborted by Windows", {TransferStep::EndsWith(ERROR_OPERATION_ABORTED)}, std::nullopt},
    };
    for (const auto& [name, steps, discarded] : cases) {
        for (const auto& step : steps) calls->AddRead(step);
        EXPECT_EQ(device->Flush(), discarded) << name;
    }
    // A flush never waits for a report that is not there yet.
    for (const DWORD waited : calls->Waits()) EXPECT_EQ(waited, 0u);
}

// A device that keeps sending never empties the queue; the flush ends anyway.
TEST_F(WindowsTransferTest, FlushStopsAtWhatTheDriverCanHaveQueued) {
    // More reports than the flush will take: it stops after 512 and leaves 88 of the 600 unread.
    for (int report = 0; report < 600; ++report) calls->AddRead(TransferStep::Queued({0, 1}));
    EXPECT_EQ(device->Flush(), 512u);
}

class NoReportsTransferTest : public WindowsTransferTest {
protected:
    // Zero lengths are still known capabilities, so the open succeeds and the device is valid;
    // only the transfers fail.
    NoReportsTransferTest() : WindowsTransferTest(HidCaps{0, 0}) {}
};

TEST_F(NoReportsTransferTest, InterfaceWithoutReportsMovesNone) {
    ASSERT_TRUE(device->IsValid());
    // The buffer has room, so the failures below come from the report lengths and not from an
    // empty buffer.
    Bytes buffer(4);
    EXPECT_FALSE(device->Write(buffer));
    EXPECT_EQ(device->Read(buffer, milliseconds(10)).status, ReadStatus::Failed);
    EXPECT_EQ(device->Flush(), std::nullopt);
    EXPECT_TRUE(calls->Written().empty());
}

}  // namespace
}  // namespace tiltrix::hid
