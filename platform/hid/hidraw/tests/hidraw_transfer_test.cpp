/*
 * Drives report transfers through HidrawHost handles whose device node is a pseudo-terminal, with
 * the test acting as the device on the other end. The fixture adds an interface to a fake sysfs
 * tree, links its node to the terminal's slave and opens it, after which reports are sent and
 * taken one at a time. Further tests change the device between scan and open, and check that
 * invalid and query-only handles refuse transfers. Lengths on the host side count the report id
 * byte, so an 8-byte unnumbered report is 9 bytes there.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/tests/fake_report_descriptors.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"
#include "platform/hid/hidraw/tests/pseudo_terminal.h"

namespace tiltrix::hid {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// With a zero timeout a read takes what is already pending or reports TimedOut at once.
constexpr auto kNoWait = 0ms;
// Only reached when a report that was already sent never shows up, i.e. on a failure.
constexpr auto kReportAlreadySent = 10s;
// Far longer than a test should run, so a read given this timeout must be ended by a cancel or
// fail without waiting.
constexpr auto kUntilCancelled = 1h;
constexpr int kNodeNumber = 1;
constexpr std::uint8_t kNumberedReportId = 5;

// A module's special-mode interface on a USB port of its own.
test_support::FakeHidInterface ModuleInterface(int hidrawNumber, Bytes reportDescriptor) {
    // The ids, port and serial stay the same for every caller, so only the node number and the
    // report descriptor tell these interfaces apart.
    return {"1-4", 1, hidrawNumber, 0xF7A1, 0x0301, "TX-1", std::move(reportDescriptor)};
}

// One interface whose node is a pseudo-terminal: the test plays the device on its master.
class HidrawTransferTest : public ::testing::Test {
protected:
    // The interface has to be added before its node can be pointed at the terminal, and both
    // before the open. A terminal cannot answer hidraw's identity requests, so the tree answers
    // them. The host is local and gone on return, so the device has to work without it.
    std::unique_ptr<HidDevice> OpenOverPty(const Bytes& reportDescriptor) {
        const std::string path = tree_.AddInterface(ModuleInterface(kNodeNumber, reportDescriptor));
        tree_.LinkDeviceNode(kNodeNumber, pty_.SlavePath());
        HidrawHost host(tree_.SysRoot(), tree_.DevRoot(), tree_.RunRoot(), tree_.NodeIdentity());
        return host.Open(path, OpenMode::ReadWrite);
    }

    // Unnumbered 8-byte reports both ways, as the module's special-mode interface has.
    std::unique_ptr<HidDevice> OpenUnnumbered() {
        return OpenOverPty(test_support::VendorReportDescriptor(8, 8));
    }

    test_support::FakeSysfs tree_;
    test_support::PseudoTerminal pty_;
};

TEST_F(HidrawTransferTest, ReadWriteHandleIsValidAndKnowsItsFacts) {
    const auto device = OpenUnnumbered();
    ASSERT_TRUE(device->IsValid());
    ASSERT_TRUE(device->Capabilities());
    // Eight data bytes and one for the report id, which is counted even though the reports are
    // unnumbered.
    EXPECT_EQ(device->Capabilities()->outputReportLength, 9u);
    EXPECT_EQ(device->SerialNumber(), u"TX-1");
}

// Bytes a terminal would otherwise act on (CR, LF, ^C, XON, 0xFF) go through untouched.
TEST_F(HidrawTransferTest, WritePadsShortReportToOutputLength) {
    const auto device = OpenUnnumbered();
    ASSERT_TRUE(device->Write(Bytes{0x00, 0x0D, 0x0A, 0x03, 0x11, 0xFF}));
    // Six bytes were given, so three zeros fill the report up to 9. The leading zero id is written
    // to the node too, as hidraw expects for unnumbered reports.
    EXPECT_EQ(pty_.TakeFromHost(), (Bytes{0x00, 0x0D, 0x0A, 0x03, 0x11, 0xFF, 0x00, 0x00, 0x00}));
}

TEST_F(HidrawTransferTest, WriteCutsLongReportToOutputLength) {
    const auto device = OpenUnnumbered();
    // Of these 12 bytes the first 9 are sent, the id 0 and the data 1 to 8. The write still counts
    // as a success.
    ASSERT_TRUE(device->Write(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(pty_.TakeFromHost(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(HidrawTransferTest, ReadPutsZeroIdInFrontOfUnnumberedReports) {
    const auto device = OpenUnnumbered();
    const std::array<Bytes, 2> reports = {Bytes{0x21, 0x0D, 0x0A, 0x03, 0, 0, 0, 0xFF},
                                          Bytes{1, 2, 3, 4, 5, 6, 7, 8}};
    for (const Bytes& sent : reports) {
        pty_.SendToHost(sent);
        std::array<std::uint8_t, 64> buffer{};
        // A value other than zero, so that the zero checked below must have been put there by
        // Read.
        buffer[0] = 0xEE;
        const ReadResult result = device->Read(buffer, kReportAlreadySent);
        ASSERT_EQ(result.status, ReadStatus::Ok);
        // The 8 bytes sent come back as 9, with the id in front.
        ASSERT_EQ(result.length, sent.size() + 1);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.begin() + 1 + sent.size()), sent);
    }
}

TEST_F(HidrawTransferTest, NumberedReportsKeepTheirIdOnTheWire) {
    // Four data bytes and the id make 5, so the two bytes written below are padded with three
    // zeros.
    const auto device = OpenOverPty(test_support::VendorReportDescriptor(4, 4, kNumberedReportId));
    ASSERT_TRUE(device->Write(Bytes{kNumberedReportId, 0x77}));
    EXPECT_EQ(pty_.TakeFromHost(), (Bytes{kNumberedReportId, 0x77, 0, 0, 0}));

    const Bytes sent = {kNumberedReportId, 9, 8, 7, 6};
    pty_.SendToHost(sent);
    std::array<std::uint8_t, 64> buffer{};
    const ReadResult result = device->Read(buffer, kReportAlreadySent);
    ASSERT_EQ(result.status, ReadStatus::Ok);
    // The id is already among the 5 bytes sent, so nothing is put in front and the length stays 5.
    ASSERT_EQ(result.length, sent.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), sent);
}

TEST_F(HidrawTransferTest, ReadWithNothingPendingTimesOut) {
    const auto device = OpenUnnumbered();
    std::array<std::uint8_t, 9> buffer{};
    EXPECT_EQ(device->Read(buffer, kNoWait).status, ReadStatus::TimedOut);
}

TEST_F(HidrawTransferTest, CancelFromAnotherThreadEndsAWaitingRead) {
    const auto device = OpenUnnumbered();
    std::array<std::uint8_t, 9> buffer{};
    // No read is waiting yet, so this cancel must leave nothing behind. The next read has to end
    // as TimedOut and not as Cancelled.
    device->CancelPendingRead();
    EXPECT_EQ(device->Read(buffer, kNoWait).status, ReadStatus::TimedOut)
        << "a cancel with no read waiting must not cut the next read short";

    ReadResult result;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        std::array<std::uint8_t, 9> readerBuffer{};
        // The result is written before the flag is set and is looked at only after the join, so it
        // needs no lock.
        result = device->Read(readerBuffer, kUntilCancelled);
        done = true;
    });
    // Only a waiting read can be cancelled: keep cancelling until the reader has started.
    while (!done) {
        device->CancelPendingRead();
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(result.status, ReadStatus::Cancelled);
}

TEST_F(HidrawTransferTest, FlushDiscardsPendingReports) {
    const auto device = OpenUnnumbered();
    pty_.SendToHost(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    // A terminal keeps no report boundaries, so one report is all this stand-in can count.
    EXPECT_EQ(device->Flush(), std::optional<std::size_t>(1)) << "it says how many it discarded";
    // Zero means there was nothing to discard. An empty optional is what handles that cannot flush
    // return.
    EXPECT_EQ(device->Flush(), std::optional<std::size_t>(0));
    std::array<std::uint8_t, 9> buffer{};
    EXPECT_EQ(device->Read(buffer, kNoWait).status, ReadStatus::TimedOut);
}

// A pseudo-terminal discards its pending input when the master closes, so unlike a hidraw
// node it hands out nothing after the hangup: reads fail straight away.
TEST_F(HidrawTransferTest, HangupFailsReadAndWrite) {
    const auto device = OpenUnnumbered();
    pty_.SendToHost(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    pty_.Hangup();
    std::array<std::uint8_t, 9> buffer{};
    // A lost device has to show as Failed straight away, not as TimedOut after the full wait.
    EXPECT_EQ(device->Read(buffer, kReportAlreadySent).status, ReadStatus::Failed);
    EXPECT_FALSE(device->Write(Bytes{0, 1}));
}

struct IdentityCase {
    const char* name;
    // What becomes of the node's number between the scan and the open.
    void (*meanwhile)(test_support::FakeSysfs& tree);
    // Stands for three results at once: the handle is valid, the write succeeds and bytes reach
    // the device.
    bool opens;
};

class NodeIdentityAtOpen : public HidrawTransferTest,
                           public ::testing::WithParamInterface<IdentityCase> {};

// Only a node that is still the device the scan described may be written to.
TEST_P(NodeIdentityAtOpen, OnlyTheDescribedDeviceIsOpened) {
    const std::string path = tree_.AddInterface(
        ModuleInterface(kNodeNumber, test_support::VendorReportDescriptor(8, 8)));
    HidrawHost host(tree_.SysRoot(), tree_.DevRoot(), tree_.RunRoot(), tree_.NodeIdentity());
    // The scan has to come before the change, so that the host already holds a description for the
    // later open to be checked against.
    ASSERT_EQ(host.EnumerateInterfaces(), std::vector<std::string>{path});
    GetParam().meanwhile(tree_);
    // Linked after the change, because one case removes the interface and adds another under the
    // same number. In each case the terminal is then behind the node and would show any stray
    // write.
    tree_.LinkDeviceNode(kNodeNumber, pty_.SlavePath());

    const auto device = host.Open(path, OpenMode::ReadWrite);
    EXPECT_EQ(device->IsValid(), GetParam().opens);
    EXPECT_EQ(device->Write(Bytes{0x00, 0x42}), GetParam().opens);
    // A refused open must not let a single byte through, whatever Write returned.
    EXPECT_EQ(pty_.TakeFromHost().empty(), !GetParam().opens);
}

constexpr HidAttributes kForeignIds{0x1234, 0x5678};

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeIdentityAtOpen,
    ::testing::Values(IdentityCase{"StillTheModule", [](test_support::FakeSysfs&) {}, true},
                      // Taken after sysfs was read: only the open node knows.
                      IdentityCase{"NodeAnswersOtherIds",
                                   [](test_support::FakeSysfs& tree) {
                                       tree.SetNodeIdentity(kNodeNumber, kForeignIds);
                                   },
                                   false},
                      IdentityCase{"NodeDoesNotAnswer",
                                   [](test_support::FakeSysfs& tree) {
                                       // A node that gives no ids cannot be shown to be the
                                       // module, so it is refused just like one with the wrong
                                       // ids.
                                       tree.SetNodeIdentity(kNodeNumber, std::nullopt);
                                   },
                                   false},
                      // Taken before the open: sysfs and the node agree on the newcomer.
                      IdentityCase{"NumberTakenByAnotherDevice",
                                   [](test_support::FakeSysfs& tree) {
                                       tree.RemoveSysfsEntry(kNodeNumber);
                                       // The newcomer has the module's report descriptor, so the
                                       // report sizes cannot be what gives it away.
                                       tree.AddInterface(
                                           {"1-5", 0, kNodeNumber, kForeignIds.vendorId,
                                            kForeignIds.productId, "",
                                            test_support::VendorReportDescriptor(8, 8)});
                                   },
                                   false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HidrawInvalidHandle, EveryCallFails) {
    test_support::FakeSysfs tree;
    tree.AddInterface(ModuleInterface(2, test_support::VendorReportDescriptor(8, 8)));
    // Only the node goes and the sysfs entry stays, unlike number 3 below, which was never added
    // at all.
    std::filesystem::remove(tree.NodePath(2));
    HidrawHost host(tree.SysRoot(), tree.DevRoot(), tree.RunRoot());

    const std::vector<std::string> missing = {tree.NodePath(2).string(),   // node gone
                                              tree.NodePath(3).string()};  // all gone
    for (const std::string& path : missing) {
        SCOPED_TRACE(path);
        const auto device = host.Open(path, OpenMode::ReadWrite);
        // A failed open still gives an object, so callers check IsValid() and not for null.
        ASSERT_NE(device, nullptr);
        EXPECT_FALSE(device->IsValid());
        EXPECT_FALSE(device->Attributes());
        EXPECT_FALSE(device->Capabilities());
        EXPECT_FALSE(device->SerialNumber());
        EXPECT_FALSE(device->Write(Bytes{0, 1}));
        std::array<std::uint8_t, 9> buffer{};
        // The hour-long timeout would stall the test if an invalid handle waited before failing.
        EXPECT_EQ(device->Read(buffer, kUntilCancelled).status, ReadStatus::Failed);
        EXPECT_FALSE(device->Flush());
        // Nothing to check here but that the call returns.
        device->CancelPendingRead();
    }
}

TEST(HidrawQueryHandle, MovesNoReports) {
    test_support::FakeSysfs tree;
    const std::string path =
        tree.AddInterface(ModuleInterface(2, test_support::VendorReportDescriptor(8, 8)));
    // Built without the tree's identity answers, and the query handle has to be valid even so.
    HidrawHost host(tree.SysRoot(), tree.DevRoot(), tree.RunRoot());
    const auto device = host.Open(path, OpenMode::Query);
    ASSERT_TRUE(device->IsValid());
    EXPECT_FALSE(device->Write(Bytes{0, 1}));
    std::array<std::uint8_t, 9> buffer{};
    // Fails at once instead of waiting out the timeout, because a query handle is only for asking
    // facts.
    EXPECT_EQ(device->Read(buffer, kUntilCancelled).status, ReadStatus::Failed);
    EXPECT_FALSE(device->Flush());
}

}  // namespace
}  // namespace tiltrix::hid
