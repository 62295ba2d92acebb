// tiltrix-sim and the tools' HID host as they meet on a desktop: the real program in
// processes of its own, and the tools' side through the ordinary discovery.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <future>
#include <thread>

#include "modulelink/discovery.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"
#include "platform/hid/served/doorbell.h"
#ifndef _WIN32
#include "platform/hid/hidraw/hidraw_host.h"
#include "platform/hid/hidraw/tests/fake_sysfs.h"
#endif
#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/served_hid_host.h"
#include "platform/hid/served/socket_location.h"
#include "platform/hid/system_hid_host.h"
#include "simulator/module_profile.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::sim {
namespace {

using namespace test_support;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// The serial number the server's first module gets when the command line names none.
constexpr char kFirstSerial[] = "TX000001";

#ifdef _WIN32
// Windows' own HID interfaces stand aside: the served ones are the only ones here.
class NoInterfaces final : public hid::HidHost {
public:
    std::vector<hid::InterfacePath> EnumerateInterfaces() override { return {}; }
    std::unique_ptr<hid::HidDevice> Open(const hid::InterfacePath&, hid::OpenMode) override {
        return nullptr;
    }
    void SetDeviceChangeCallback(DeviceChangeCallback) override {}
};
#endif

// The bytes that ask for one register's value. Tests write them by hand where the request and the
// reading of its answer must be separate steps, which ReadRegister does in one call.
Bytes ReadRequest(std::uint8_t address) {
    return {kReportId, kCmdRegisterAccess, static_cast<std::uint8_t>(address | kRegisterReadFlag)};
}

// The tools' side is a host inside the test process, the server is a child process once
// StartServer has run, and commands reach it from further processes through RunTool. Device
// changes come back to the test as a count in notices.
class ServedModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is a plain int without a lock, so it relies on the callback running on the
        // test's own thread. A host made later through MakeHost has no callback until the test
        // sets one.
        host->SetDeviceChangeCallback([this] { ++notices; });
    }

    // Both forms pair a substitute for the system's own HID interfaces with the real
    // ServedHidHost, so hardware attached to the machine does not enter the lists the tests
    // compare.
    std::unique_ptr<hid::SystemHidHost> MakeHost() {
#ifdef _WIN32
        return std::make_unique<hid::SystemHidHost>(std::make_unique<NoInterfaces>(),
                                                    std::make_unique<hid::ServedHidHost>());
#else
        return std::make_unique<hid::SystemHidHost>(
            std::make_unique<hid::HidrawHost>(tree.SysRoot(), tree.DevRoot(), tree.RunRoot()),
            std::make_unique<hid::ServedHidHost>());
#endif
    }

    // Starts a server and waits until the tools' host has seen it arrive.
    void StartServer(const std::vector<std::string>& arguments = {}) {
        // Cleared before the start, so that an old notice cannot end the wait, and again after it,
        // so that a test counts from a server already seen.
        notices = 0;
        // If a ServeProcess is still held, emplace destroys it first, and its destructor kills the
        // process.
        server.emplace(arguments);
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 0; }));
        notices = 0;
    }

    // RunTool returns when the command's process has ended, so what follows a successful call sees
    // its effect.
    void ExpectTool(const std::vector<std::string>& arguments) {
        const auto run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }

    // The axes as the data registers give them, in counts: each axis's low register first,
    // which holds its high register at the same sample.
    std::array<int, 3> MeasuredAxes() {
        std::array<int, 3> axes{};
        for (std::size_t axis = 0; axis < axes.size(); ++axis) {
            // Each axis takes two registers, so the low ones lie 2 apart.
            const auto low = static_cast<std::uint8_t>(kFirstDataRegister + 2 * axis);
            // The low register carries the two lowest bits of the sample in its top two places;
            // the shift drops the other six.
            const int lowBits = ReadRegister(module, kRegwrightExchange, low) >> 6;
            const int bits =
                (ReadRegister(module, kRegwrightExchange, static_cast<std::uint8_t>(low + 1))
                 << 2) |
                lowBits;
            // The ten bits are two's complement. A high register of 0xE0 with low bits 0 gives
            // 0x380, or 896, and 896 - 1024 is -128.
            axes[axis] = bits >= 0x200 ? bits - 0x400 : bits;
        }
        return axes;
    }

    // The environment first: the hosts read it.
    RuntimeDirectory runtime;
#ifndef _WIN32
    hid::test_support::FakeSysfs tree;
#endif
    std::unique_ptr<hid::SystemHidHost> host = MakeHost();
    // Empty until StartServer. Members go in reverse order, so at the end of a test the module's
    // handles close first, then the server is killed, and the host and the runtime directory go
    // after it.
    std::optional<ServeProcess> server;
    int notices = 0;
    ModuleDevice module;
    Bytes buffer = Bytes(kSpecialModeInputLength);
};

TEST_F(ServedModulesTest, DiscoveryFindsTheServedModuleBesideTheKernelsNone) {
    StartServer({"--serial", "SIM42"});
    // A module shows two interfaces in this order; other tests open the second one with at(1).
    EXPECT_EQ(host->EnumerateInterfaces(),
              (std::vector<hid::InterfacePath>{"tiltrix-sim:sim-1.0", "tiltrix-sim:sim-1.1"}));

    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    EXPECT_EQ(module.m_strSerial, u"SIM42");
    EXPECT_EQ(module.m_strFamily, kTiltrixFamily);
    EXPECT_EQ(module.m_Caps.outputReportLength, kSpecialModeOutputLength);

    EXPECT_TRUE(WriteRegister(module, kRegwrightExchange, 0x0B, 0x5A));
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x0B), 0x5A);

    // Lying flat: z = 1 g is 256 counts, on top of the joystick's offset of 256.
    Bytes report(kJoystickInputLength);
    // Nothing is written first: the joystick interface reports without being asked.
    const auto read = module.Joystick()->Read(report, milliseconds(2000));
    ASSERT_EQ(read.status, hid::ReadStatus::Ok);
    EXPECT_EQ(read.length, kJoystickInputLength);
    // Byte 5 is the low half and byte 6 the high half, so 0x00 and 0x02 make 512.
    EXPECT_NEAR(report[5] | (report[6] << 8), 512, 4);
}

TEST_F(ServedModulesTest, EepromOutlivesSoftResetAndTheClient) {
    StartServer();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    // The EEPROM cell that belongs to register 0x0B lies at a fixed offset from it.
    const auto cell = static_cast<std::uint8_t>(0x0B + kEepromCellOffset);
    // The write to the cell stands between enabling and disabling EEPROM writes. Register 0x0B
    // itself is not written in this test, so the 0x6C it shows after the reset has to come from
    // the cell.
    WriteRegister(module, kRegwrightExchange, kControlRegister, kControlEepromWriteEnable);
    WriteRegister(module, kRegwrightExchange, cell, 0x6C);
    WriteRegister(module, kRegwrightExchange, kControlRegister, kControlEepromWriteDisable);
    WriteRegister(module, kRegwrightExchange, kControlRegister, kControlSoftReset);
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x0B), 0x6C);

    // The handles are let go before the host that opened them is replaced. The second host has
    // nothing from the first, so the values it reads are the server's.
    module.Drop();
    host = MakeHost();
    ModuleDevice again;
    ASSERT_TRUE(FindModule(*host, again, kRegwrightDiscovery));
    EXPECT_EQ(ReadRegister(again, kRegwrightExchange, cell), 0x6C);
    EXPECT_EQ(ReadRegister(again, kRegwrightExchange, 0x0B), 0x6C);
}

TEST_F(ServedModulesTest, UnplugFromAnotherProcessIsNoticedAndEndsTheHandles) {
    StartServer();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    // A Query handle beside the module's own handles, so that the test covers what an unplug does
    // to both kinds.
    const auto probe = host->Open(host->EnumerateInterfaces().at(1), hid::OpenMode::Query);
    // The serial number is asked for while the module is still there, so a handle that merely
    // remembered it would fail the checks after the unplug.
    ASSERT_EQ(probe->SerialNumber(), u"TX000001");
    ASSERT_EQ(module.SpecialMode()->SerialNumber(), u"TX000001");

    ExpectTool({"unplug", kFirstSerial});
    ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 0; }));
    // Takes in whatever is still waiting, so that the count of 1 shows a single notice for the
    // unplug.
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(host->EnumerateInterfaces().empty());
    EXPECT_FALSE(WriteRegister(module, kRegwrightExchange, 0x0B, 1));
    EXPECT_EQ(module.SpecialMode()->Read(buffer, milliseconds(2000)).status,
              hid::ReadStatus::Failed);
    EXPECT_EQ(module.SpecialMode()->SerialNumber(), std::nullopt);
    EXPECT_EQ(probe->SerialNumber(), std::nullopt);

    ExpectTool({"plug", kFirstSerial});
    // The unplug's notice is already in the count, so the plug has to bring a second.
    ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 1; }));
    // The module is back under the same serial number, yet the old handles stay unusable. A tool
    // has to drop them and find the module again, as the last lines do.
    EXPECT_FALSE(module.SpecialMode()->Write(ReadRequest(0x00))) << "handles of before stay dead";
    EXPECT_EQ(module.SpecialMode()->SerialNumber(), std::nullopt);
    EXPECT_EQ(probe->SerialNumber(), std::nullopt);
    module.Drop();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    EXPECT_EQ(ReadRegister(module, kRegwrightExchange, 0x00), 0x02) << "the chip id";
}

TEST_F(ServedModulesTest, AToolStartedBesideARunningServerHearsOnlyOfChanges) {
    StartServer();
    host = MakeHost();
    // The callback from SetUp went with the old host, so the new one needs its own.
    host->SetDeviceChangeCallback([this] { ++notices; });
    // The watch is in place once the server has answered it; a change before that would
    // reach a tool only through its first scan. (On Windows the host is made only once
    // the answer came.)
#ifndef _WIN32
    const std::array<hid::NoticeWaitable, 1> watched{host->DeviceChangeWaitable()};
    ASSERT_EQ(served::WaitForAny(watched, 5000), 0) << "the server answers the watch";
#endif
    // Takes in the server's answer to the watch, which must not be counted as a device change.
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices, 0);
    ExpectTool({"unplug", kFirstSerial});
    ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 0; }));
    host->ProcessDeviceChanges();
    EXPECT_EQ(notices, 1) << "the server that was there before is no news";
}

TEST_F(ServedModulesTest, KilledServerIsNoticedAndItsHandlesFailAtOnce) {
    StartServer();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    const auto path = host->EnumerateInterfaces().front();

    // A killed process gets no chance to tidy up, unlike one that is told to stop, so the tools'
    // side must learn of its end from the lost connection.
    server->Kill();
    ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 0; }));
    // The bound below covers the read, the write, the listing and the opening together. A read
    // that waited out its 30 seconds would also report TimedOut instead of Failed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(module.SpecialMode()->Read(buffer, milliseconds(30000)).status,
              hid::ReadStatus::Failed);
    EXPECT_FALSE(module.SpecialMode()->Write(ReadRequest(0x00)));
    EXPECT_TRUE(host->EnumerateInterfaces().empty());
    // With no server to reach, Open still returns a handle, one that is not valid, rather than a
    // null pointer.
    EXPECT_FALSE(host->Open(path, hid::OpenMode::Query)->IsValid());
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound);

#ifndef _WIN32
    // The dead server's socket file is in the way of the next, which replaces it.
    EXPECT_TRUE(std::filesystem::exists(served::SocketPath()));
#endif
    StartServer();
    // The module still holds handles to the killed server, so they are dropped before the search.
    module.Drop();
    EXPECT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
}

#ifndef _WIN32
// A named pipe cannot be taken from the server that holds it.
TEST_F(ServedModulesTest, AServerWhoseSocketIsRemovedStops) {
    StartServer();
    std::filesystem::remove(served::SocketPath());
    // AwaitExit gives nothing when the time runs out and -1 for a process that did not exit by
    // itself, so 0 stands for an orderly end.
    EXPECT_EQ(server->AwaitExit(), 0) << "no tool could reach it any more";
    EXPECT_TRUE(AwaitNotices(*host, [this] { return notices > 0; }));
}
#endif

TEST_F(ServedModulesTest, ASecondServerRefusesWhileOneRuns) {
    StartServer();
    // The refusal has to reach the caller in both forms, even from start, whose server would run
    // in the background.
    for (const char* command : {"serve", "start"}) {
        const auto run = RunTool({command});
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_NE(run.err.find("already running"), std::string::npos) << run.err;
    }
    EXPECT_EQ(host->EnumerateInterfaces().size(), 2u) << "the first one still serves";
}

TEST_F(ServedModulesTest, StartServesInTheBackgroundUntilStopped) {
    // No ServeProcess owns this server, because start returns and leaves it running; it takes a
    // stop command to end it. One serial number for two modules leaves the second to be chosen by
    // the server.
    const auto started = RunTool({"start", "--modules", "2", "--serial", "PX7", "--pointrix"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    // Stops the background server should the test end early.
    const std::unique_ptr<void, void (*)(void*)> stopper(this, [](void*) { RunTool({"stop"}); });
    ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 0; }));

    const auto listed = RunTool({"list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // One line per module, in the order they were made, and --pointrix holds for both.
    EXPECT_EQ(listed.out,
              "PX7 Pointrix plugged 0.000 0.000 1.000 none\n"
              "TX000001 Pointrix plugged 0.000 0.000 1.000 none\n");

    ExpectTool({"stop"});
#ifndef _WIN32
    // An orderly stop removes the socket file, whereas a killed server leaves it behind.
    EXPECT_FALSE(std::filesystem::exists(served::SocketPath()));
#endif
    // The server's arrival was the first notice, so its departure is the second.
    ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 1; }));
    EXPECT_TRUE(host->EnumerateInterfaces().empty());
    const auto late = RunTool({"list"});
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_NE(late.err.find("no simulator is running"), std::string::npos) << late.err;
    // A stop is confirmed once a new server may start.
    ExpectTool({"start"});
}

TEST_F(ServedModulesTest, StopEndsTheServerWhileAClientKeepsAsking) {
    StartServer();
    // A bare connection to the server, below the HID host, so that the test can flood it with
    // requests.
    served::ByteStream asking(served::ConnectToServer(served::SocketPath()));
    ASSERT_TRUE(asking.IsOpen());
    constexpr std::size_t kAnswersBeforeStop = 100;
    std::promise<void> underWay;
    FloodPlan plan;
    plan.onAnswer = [&underWay](std::size_t answers) {
        // Called on the client thread for each answer in order. The test is for equality because a
        // promise may be set only once; a second set_value would throw.
        if (answers == kAnswersBeforeStop) underWay.set_value();
    };
    FloodOutcome flood;
    // The thread writes flood, so the test reads it only after the join.
    std::thread client([&] { flood = Flood(asking, plan, kProcessLimit); });
    // Kept in a variable and asserted after the join: an assertion failing here would return while
    // the thread is still joinable, and destroying such a thread ends the whole program.
    const bool started = underWay.get_future().wait_for(kProcessLimit) == std::future_status::ready;

    const auto stopped = RunTool({"stop"});
    client.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    // The client must have seen the connection close, not merely have run out of requests or time.
    EXPECT_TRUE(flood.hungUp);
    EXPECT_EQ(server->AwaitExit(), 0);
}

TEST_F(ServedModulesTest, AddedModuleIsNoticedAndListed) {
    StartServer();
    const auto added = RunTool({"add", "--pointrix"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    // The command prints the serial number the server chose; TX000001 is taken by the module it
    // started with.
    EXPECT_EQ(added.out, "TX000002\n");
    ASSERT_TRUE(AwaitNotices(*host, [this] { return notices > 0; }));
    // Two modules with two interfaces each.
    EXPECT_EQ(host->EnumerateInterfaces().size(), 4u);

    ExpectTool({"unplug", kFirstSerial});
    ExpectTool({"fault", "TX000002", "slow", "200-450"});
    ExpectTool({"fault", "TX000002", "drop", "5"});
    ExpectTool({"fault", "TX000002", "selftest-fail"});
    // The first module is unplugged by now: it still takes faults and stays in the list.
    ExpectTool({"fault", kFirstSerial, "slow", "200"});
    const std::string faults[] = {"slow 200\n", "slow 200-450 + drop 5 + selftest-fail\n"};
    EXPECT_EQ(RunTool({"list"}).out, "TX000001 Tiltrix unplugged 0.000 0.000 1.000 " + faults[0] +
                                         "TX000002 Pointrix plugged 0.000 0.000 1.000 " +
                                         faults[1]);
    ExpectTool({"plug", kFirstSerial});
    ExpectTool({"gravity", "TX000002", "1", "0", "0"});
    // The plug and the gravity command change their own columns and leave the faults as they were.
    EXPECT_EQ(RunTool({"list"}).out, "TX000001 Tiltrix plugged 0.000 0.000 1.000 " + faults[0] +
                                         "TX000002 Pointrix plugged 1.000 0.000 0.000 " + faults[1])
        << "faults stay through other commands";
}

struct OrientationCase {
    const char* name;
    std::vector<std::string> command;  // on the first module
    std::array<int, 3> counts;         // 256 to the g
};

// Adds a command and its expected counts to the served fixture; each case starts a server of its
// own.
class Orientation : public ServedModulesTest,
                    public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(Orientation, CommandsShapeWhatTheModuleMeasures) {
    StartServer();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    // The command has ended before the axes are read, so the samples are taken in the new
    // orientation.
    ExpectTool(GetParam().command);
    const auto axes = MeasuredAxes();
    // The module's noise is a count either way; the low and high register are of one sample.
    constexpr int kTolerance = 1;
    for (std::size_t axis = 0; axis < axes.size(); ++axis) {
        EXPECT_NEAR(axes[axis], GetParam().counts[axis], kTolerance) << "axis " << axis;
    }
}

// The third axis takes what is left of 1 g. With X at 30 degrees, X is 256 * 0.5 = 128 and Z is
// 256 * sqrt(1 - 0.25), about 222; with both tilted it is 256 * sqrt(0.5), about 181. A bias adds
// to the measured value: 0.5 g gives X 128, and Z becomes (1 - 0.25) * 256 = 192.
INSTANTIATE_TEST_SUITE_P(
    Commands, Orientation,
    ::testing::Values(
        // tilt takes each axis's angle with the horizontal: the count is 256 sin(angle),
        // which the tools' asin(count / 256) turns back into the angle typed.
        OrientationCase{"Flat", {"tilt", kFirstSerial, "0", "0"}, {0, 0, 256}},
        OrientationCase{"XTilted", {"tilt", kFirstSerial, "30", "0"}, {128, 0, 222}},
        OrientationCase{"YTiltedDown", {"tilt", kFirstSerial, "0", "-30"}, {0, -128, 222}},
        OrientationCase{"BothTilted", {"tilt", kFirstSerial, "30", "-30"}, {128, -128, 181}},
        OrientationCase{"XStraightUp", {"tilt", kFirstSerial, "90", "0"}, {256, 0, 0}},
        OrientationCase{"RotatedOnItsSide", {"rotate", kFirstSerial, "90", "0"}, {0, 256, 0}},
        OrientationCase{"RotatedAboutY", {"rotate", kFirstSerial, "0", "-30"}, {-128, 0, 222}},
        OrientationCase{"UpsideDown", {"gravity", kFirstSerial, "0", "0", "-1"}, {0, 0, -256}},
        OrientationCase{"Biased", {"bias", kFirstSerial, "0.5", "0", "-0.25"}, {128, 0, 192}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ServedModulesTest, FaultsFromTheCommandLine) {
    StartServer();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    hid::HidDevice& special = *module.SpecialMode();

    ExpectTool({"fault", kFirstSerial, "no-answer"});
    // The write succeeds under no-answer; it is the answer that stays away.
    ASSERT_TRUE(special.Write(ReadRequest(0x00)));
    EXPECT_EQ(special.Read(buffer, milliseconds(50)).status, hid::ReadStatus::TimedOut);

    ExpectTool({"fault", kFirstSerial, "slow", "300"});
    ASSERT_TRUE(special.Write(ReadRequest(0x00)));
    // Well short of the 300 ms delay. A read that times out does not use up the request, so the
    // longer read below still gets its answer.
    EXPECT_EQ(special.Read(buffer, milliseconds(20)).status, hid::ReadStatus::TimedOut);
    ASSERT_EQ(special.Read(buffer, milliseconds(5000)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer[kValueByte], 0x02) << "the answer came late, not never";

    // Under a fresh drop 2 the second write's answer never comes; the write is still done.
    ExpectTool({"fault", kFirstSerial, "drop", "2"});
    // The first answer arrives and the second is lost. WriteRegister judges by the answer, so it
    // reports failure for 0x22 although the module has stored it.
    EXPECT_TRUE(WriteRegister(module, kCalibrationExchange, 0x0B, 0x11));
    EXPECT_FALSE(WriteRegister(module, kCalibrationExchange, 0x0B, 0x22));
    ExpectTool({"fault", kFirstSerial, "slow", "300-400"});
    // This is the third request since the drop was set, and drop 2 loses the second and the
    // fourth.
    ASSERT_TRUE(special.Write(ReadRequest(0x00)));
    EXPECT_EQ(special.Read(buffer, milliseconds(20)).status, hid::ReadStatus::TimedOut);
    ASSERT_EQ(special.Read(buffer, milliseconds(5000)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer[kValueByte], 0x02) << "under slow and drop, the third answer comes late";

    // The dropped answer left the handle out of step: the next read first gets a marked
    // answer back, then its own, which shows the write was done.
    ExpectTool({"fault", kFirstSerial, "none"});
    // The faults are cleared first because the next answer would be the fourth under drop 2, and
    // lost as well.
    EXPECT_FALSE(AnswersInStep(module));
    EXPECT_EQ(TryReadRegister(module, kRegwrightExchange, 0x0B), std::optional<std::uint8_t>(0x22));
    // Starts the self-test through the control register and returns the top bit of register 0x09:
    // 0x80 when it passed, 0 when it failed.
    const auto selfTest = [this] {
        WriteRegister(module, kRegwrightExchange, kControlRegister, kControlSelfTest0);
        return ReadRegister(module, kRegwrightExchange, 0x09) & 0x80;
    };
    ExpectTool({"fault", kFirstSerial, "selftest-fail"});
    EXPECT_EQ(selfTest(), 0);
    ExpectTool({"fault", kFirstSerial, "selftest-pass"});
    EXPECT_EQ(selfTest(), 0x80);
}

// The count is what lets a tool tell the answers still owed from those gone.
TEST_F(ServedModulesTest, FlushSaysHowManyAnswersItDiscarded) {
    StartServer();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    hid::HidDevice& special = *module.SpecialMode();
    // Two requests go out and no answer is read, so two answers are there for Flush to discard.
    ASSERT_TRUE(special.Write(ReadRequest(0x00)));
    ASSERT_TRUE(special.Write(ReadRequest(0x01)));
    EXPECT_EQ(special.Flush(), std::optional<std::size_t>(2));
    // Zero and not an empty optional: the flush worked and found nothing.
    EXPECT_EQ(special.Flush(), std::optional<std::size_t>(0));
}

TEST_F(ServedModulesTest, CancelEndsAWaitingReadAndItsLateAnswerIsDropped) {
    StartServer();
    ASSERT_TRUE(FindModule(*host, module, kRegwrightDiscovery));
    hid::HidDevice& special = *module.SpecialMode();
    // The delay keeps the read waiting long enough for a cancel to reach it.
    ExpectTool({"fault", kFirstSerial, "slow", "300"});
    ASSERT_TRUE(special.Write(ReadRequest(0x00)));

    // Shared by two threads, hence atomic. The result itself is a plain variable, which the test
    // looks at only after the join.
    std::atomic<bool> done = false;
    hid::ReadResult cancelled;
    std::thread reader([&] {
        cancelled = special.Read(buffer, milliseconds(10000));
        done = true;
    });
    // Cancels until the read has started waiting; the read's time limit bounds the loop.
    while (!done) {
        special.CancelPendingRead();
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(cancelled.status, hid::ReadStatus::Cancelled);

    // The server's word on the cancelled read must not pass for the next one's answer.
    Bytes answer(kSpecialModeInputLength);
    // The request went out before the cancelled read, and its answer is still owed: cancelling
    // ends the wait, not the request. A buffer of its own keeps bytes from the first read out of
    // the check.
    ASSERT_EQ(special.Read(answer, milliseconds(5000)).status, hid::ReadStatus::Ok);
    // The answer repeats the address byte of the request, here address 0 with the read flag.
    EXPECT_EQ(answer[kAddressByte], kRegisterReadFlag);
    EXPECT_EQ(answer[kValueByte], 0x02);
}

// `start --serial S1 --serial S2 ...` without --modules: one module per serial.
std::vector<std::string> ManySerials(int count) {
    std::vector<std::string> command{"start"};
    for (int i = 0; i < count; ++i) {
        command.push_back("--serial");
        command.push_back("S" + std::to_string(i));
    }
    return command;
}

TEST_F(ServedModulesTest, CommandLineMistakesAndRefusalsFailWithAReason) {
    // A server runs so that exit code 1 comes from a refusal; without one, commands such as list
    // fail with 1 too.
    StartServer();
    struct Mistake {
        std::vector<std::string> command;
        int exitCode;
        const char* reason;
    };
    // Exit code 2 marks a mistake in the command line, 1 a well-formed request that is refused,
    // such as an unknown or taken serial number. The start rows expect 2 although a server is
    // running, so their arguments must be judged before that is noticed. Tilts of 60 and -60
    // cannot go together: the squares of their sines add up to 1.5, more than the 1 that gravity
    // allows.
    const std::vector<Mistake> mistakes = {
        {{}, 2, "no command"},
        {{"sideways"}, 2, "unknown command"},
        {{"tilt", kFirstSerial, "abc", "0"}, 2, "not a number"},
        {{"gravity", kFirstSerial, "0", "0"}, 2, "3 numbers"},
        {{"fault", kFirstSerial, "slow"}, 2, "delay"},
        {{"start", "--modules", "many"}, 2, "--modules"},
        {{"start", "--modules", "1", "--serial", "A", "--serial", "B"}, 2, "more serial"},
        {ManySerials(65), 2, "at most 64 serial numbers"},
        {{"add", "--serial", "PX 9"}, 2, "no serial number"},
        {{"unplug", ""}, 2, "no serial number"},
        {{"plug", "NOPE"}, 1, "no module with serial number NOPE"},
        {{"add", "--serial", kFirstSerial}, 1, "exists already"},
        {{"fault", kFirstSerial, "sideways"}, 2, "unknown fault \"sideways\""},
        {{"fault", kFirstSerial, "no answer"}, 2, "unknown fault \"no answer\": none, no-answer"},
        {{"fault", kFirstSerial, "slow", "abc"}, 2, "\"abc\" is no answer delay: 0 to 60000"},
        {{"fault", kFirstSerial, "slow", "60001"}, 2, "is no answer delay"},
        {{"fault", kFirstSerial, "slow", "450-200"}, 2, "MIN must not exceed MAX"},
        {{"fault", kFirstSerial, "slow", "-5"}, 2, "\"-5\" is no answer delay"},
        {{"fault", kFirstSerial, "drop"}, 2, "drop takes how often an answer is lost"},
        {{"fault", kFirstSerial, "drop", "0"}, 2, "\"0\" is no drop interval: N from 1"},
        {{"fault", kFirstSerial, "drop", "1000001"}, 2, "is no drop interval"},
        {{"fault", kFirstSerial, "none", "5"}, 2, "only slow and drop take"},
        {{"fault", "NOPE", "drop", "5"}, 1, "no module with serial number NOPE"},
        {{"plug", std::string(16350, 'S')}, 2, "at most 31 characters; this one has 16350"},
        {{"start", "--serial", std::string(32, 'S')}, 2, "at most 31 characters"},
        {{"tilt", kFirstSerial, "0", "91"}, 2, "\"91\" is no tilt angle: -90 to 90"},
        {{"tilt", kFirstSerial, "60", "-60"}, 2, "no orientation tilts X by 60 and Y by -60"},
        {{"rotate", kFirstSerial, "0", "6e307"}, 2, "\"6e307\" is no rotate angle: -360 to 360"},
        {{"tilt", kFirstSerial, "nan", "0"}, 2, "not a number"},
        {{"gravity", kFirstSerial, "0", "0", "99"}, 1, "limited"},
    };
    for (const auto& mistake : mistakes) {
        const auto run = RunTool(mistake.command);
        EXPECT_EQ(run.exitCode, mistake.exitCode) << run.err;
        // The reason is looked for in the error output, where scripts reading the normal output do
        // not meet it.
        EXPECT_NE(run.err.find(mistake.reason), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tiltrix::sim
