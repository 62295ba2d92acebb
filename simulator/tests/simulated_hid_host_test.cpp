#include "simulator/simulated_hid_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "modulelink/sensor_protocol.h"
#include "platform/test_clock.h"
#include "simulator/module_profile.h"

namespace tiltrix::sim {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

class SimulatedHidHostTest : public ::testing::Test {
protected:
    std::unique_ptr<hid::HidDevice> OpenSpecialMode(const SimulatedModule& module) {
        return host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite);
    }
    static Bytes ReadRequest(std::uint8_t address) {
        return {0x00, kCmdRegisterAccess, static_cast<std::uint8_t>(address | kRegisterReadFlag),
                0x00};
    }
    static Bytes WriteRequest(std::uint8_t address, std::uint8_t value) {
        return {0x00, kCmdRegisterAccess, address, value};
    }

    TestClock clock;
    SimulatedHidHost host{clock};
    Bytes buffer = Bytes(kSpecialModeInputLength, 0xEE);
};

TEST_F(SimulatedHidHostTest, ListsInterfacesByPortJoystickFirst) {
    host.AddModule({.serial = u"B", .port = 5});
    host.AddModule({.serial = u"A", .port = 2});
    EXPECT_EQ(host.EnumerateInterfaces(),
              (std::vector<hid::InterfacePath>{"sim-2.0", "sim-2.1", "sim-5.0", "sim-5.1"}));
}

TEST_F(SimulatedHidHostTest, QueryHandleGivesTheFactsOfEachInterface) {
    const auto module = host.AddModule({.productId = kPointrixProductId, .serial = u"PX42"});
    auto joystick = host.Open(module.JoystickPath(), hid::OpenMode::Query);
    auto special = host.Open(module.SpecialModePath(), hid::OpenMode::Query);

    ASSERT_TRUE(joystick->IsValid());
    EXPECT_EQ(joystick->Attributes()->vendorId, kModuleVendorId);
    EXPECT_EQ(joystick->Attributes()->productId, kPointrixProductId);
    EXPECT_EQ(joystick->Capabilities()->inputReportLength, kJoystickInputLength);
    EXPECT_EQ(special->Capabilities()->inputReportLength, kSpecialModeInputLength);
    EXPECT_EQ(special->Capabilities()->outputReportLength, kSpecialModeOutputLength);
    EXPECT_EQ(special->SerialNumber(), u"PX42");
    EXPECT_FALSE(special->Write(WriteRequest(0x0B, 1))) << "a query handle carries no reports";
}

TEST_F(SimulatedHidHostTest, EmptySerialReadsAsNone) {
    const auto module = host.AddModule({.serial = u""});
    EXPECT_FALSE(host.Open(module.JoystickPath(), hid::OpenMode::Query)->SerialNumber());
}

TEST_F(SimulatedHidHostTest, EveryOutputReportGetsExactlyOneAnswer) {
    auto module = host.AddModule();
    module.SetRegister(0x0C, 0x5A);
    auto device = OpenSpecialMode(module);

    ASSERT_TRUE(device->Write(WriteRequest(0x0B, 0x33)));
    ASSERT_TRUE(device->Write(ReadRequest(0x0C)));

    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer[3], 0x33) << "first the write's answer";
    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{0x00, 0x82, 0x8C, 0x5A}));
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::TimedOut);
    EXPECT_EQ(module.Register(0x0B), 0x33);
}

TEST_F(SimulatedHidHostTest, RecordsPaddedOutputReportsAndReadsWithTheirTimes) {
    const auto module = host.AddModule();
    auto device = OpenSpecialMode(module);
    clock.Advance(milliseconds(20));
    device->Write(ReadRequest(0x14));
    device->Read(buffer, milliseconds(300));
    device->Flush();

    const auto wire = host.Wire();
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_EQ(wire[0].direction, WireDirection::Out);
    EXPECT_EQ(wire[0].path, module.SpecialModePath());
    EXPECT_EQ(wire[0].time, milliseconds(20));
    EXPECT_EQ(wire[0].bytes, (Bytes{0x00, 0x82, 0x94, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(wire[1].direction, WireDirection::In);
    EXPECT_EQ(wire[1].bytes.size(), kSpecialModeInputLength);
    EXPECT_EQ(wire[2].direction, WireDirection::Flush);
}

TEST_F(SimulatedHidHostTest, FlushDiscardsAnswersAlreadyReceivedOnly) {
    auto module = host.AddModule();
    module.SetAnswerMode(AnswerMode::Delayed, milliseconds(10));
    auto device = OpenSpecialMode(module);
    device->Write(WriteRequest(0x0B, 1));
    clock.Advance(milliseconds(10));
    device->Write(WriteRequest(0x0B, 2));
    ASSERT_TRUE(device->Flush());

    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer[3], 2) << "the answer still on its way survives the flush";
}

struct AnswerTimingCase {
    AnswerMode mode;
    milliseconds delay;
    hid::ReadStatus expected;
    milliseconds elapsed;
};

class AnswerTiming : public SimulatedHidHostTest,
                     public ::testing::WithParamInterface<AnswerTimingCase> {};

TEST_P(AnswerTiming, ReadWaitsOnTheClockAtMostItsTimeLimit) {
    const auto& param = GetParam();
    auto module = host.AddModule();
    module.SetAnswerMode(param.mode, param.delay);
    auto device = OpenSpecialMode(module);
    device->Write(ReadRequest(0x14));
    const auto start = clock.Now();
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, param.expected);
    EXPECT_EQ(clock.Now() - start, param.elapsed);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnswerTiming,
    ::testing::Values(AnswerTimingCase{AnswerMode::Prompt, milliseconds(0), hid::ReadStatus::Ok,
                                       milliseconds(0)},
                      AnswerTimingCase{AnswerMode::Delayed, milliseconds(40), hid::ReadStatus::Ok,
                                       milliseconds(40)},
                      AnswerTimingCase{AnswerMode::Delayed, milliseconds(900),
                                       hid::ReadStatus::TimedOut, milliseconds(300)},
                      AnswerTimingCase{AnswerMode::NoAnswer, milliseconds(0),
                                       hid::ReadStatus::TimedOut, milliseconds(300)}));

TEST_F(SimulatedHidHostTest, UnpluggedModuleHandsOutWhatArrivedThenFails) {
    auto module = host.AddModule();
    auto device = OpenSpecialMode(module);
    device->Write(ReadRequest(0x14));
    module.Unplug();

    EXPECT_TRUE(host.EnumerateInterfaces().empty());
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Failed);
    EXPECT_EQ(clock.Now(), milliseconds(0)) << "a dead handle must not wait";
    EXPECT_FALSE(device->Write(ReadRequest(0x14)));
    EXPECT_FALSE(device->Flush());
    EXPECT_FALSE(host.Open(module.SpecialModePath(), hid::OpenMode::Query)->IsValid());

    module.Plug();
    EXPECT_FALSE(device->Write(ReadRequest(0x14))) << "a handle from before the replug stays dead";
    EXPECT_TRUE(OpenSpecialMode(module)->Write(ReadRequest(0x14)));
}

TEST_F(SimulatedHidHostTest, RefusedOpenGivesAnInvalidHandleButQueriesStillWork) {
    auto module = host.AddModule();
    module.SetRefuseOpen(true);
    auto device = OpenSpecialMode(module);
    EXPECT_FALSE(device->IsValid());
    EXPECT_FALSE(device->Write(ReadRequest(0x14)));
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Failed);
    EXPECT_TRUE(host.Open(module.SpecialModePath(), hid::OpenMode::Query)->Attributes());
}

TEST_F(SimulatedHidHostTest, JoystickReportsArriveAtTheModuleRateIntoABoundedQueue) {
    auto module = host.AddModule();
    module.SetNoiseAmplitude(0);
    module.SetGravity({0.0, 0.0, 1.0});
    clock.Advance(milliseconds(3));
    auto joystick = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    Bytes report(kJoystickInputLength, 0xEE);

    ASSERT_EQ(joystick->Read(report, milliseconds(1000)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(clock.Now(), milliseconds(8)) << "waits for the next tick after the open";
    EXPECT_EQ(report, (Bytes{0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02}));

    clock.Advance(kJoystickReportPeriod * 100);
    module.SetGravity({0.0, 0.0, 0.0});
    const auto before = clock.Now();
    int queued = 0;
    while (joystick->Read(report, milliseconds(0)).status == hid::ReadStatus::Ok) ++queued;
    EXPECT_EQ(queued, static_cast<int>(kReportQueueCapacity));
    EXPECT_EQ(clock.Now(), before);

    ASSERT_EQ(joystick->Read(report, milliseconds(1000)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(report[5], 0x00) << "z = 0 g gives the raw value 256";
    EXPECT_EQ(report[6], 0x01);
}

// A report carries the reading of its own moment on the module's schedule, so a handle read
// late gets the very reports a handle read on time got; what its full queue lost is counted.
TEST_F(SimulatedHidHostTest, LateReaderGetsTheScheduledReportsAndCountsTheDropped) {
    auto module = host.AddModule();
    module.SetNoiseAmplitude(40);
    auto prompt = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    auto late = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    Bytes report(kJoystickInputLength, 0);
    std::vector<Bytes> onTime;
    for (int tick = 0; tick < 100; ++tick) {
        ASSERT_EQ(prompt->Read(report, milliseconds(1000)).status, hid::ReadStatus::Ok);
        onTime.push_back(report);
    }
    std::vector<Bytes> fromQueue;
    while (late->Read(report, milliseconds(0)).status == hid::ReadStatus::Ok) {
        fromQueue.push_back(report);
    }
    ASSERT_EQ(fromQueue.size(), kReportQueueCapacity);
    EXPECT_EQ(fromQueue, std::vector<Bytes>(onTime.end() - kReportQueueCapacity, onTime.end()));

    const auto queues = module.JoystickQueues();
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(queues[0].produced, 100u);
    EXPECT_EQ(queues[0].dropped, 0u);
    EXPECT_EQ(queues[1].produced, 100u);
    EXPECT_EQ(queues[1].dropped, 100u - kReportQueueCapacity);

    // Nobody reads for ten seconds: the module goes on reporting all the same.
    clock.Advance(milliseconds(10000));
    EXPECT_EQ(module.JoystickQueues()[0].produced, 1350u);
    EXPECT_EQ(module.JoystickQueues()[0].dropped, 1250u - kReportQueueCapacity);
}

TEST_F(SimulatedHidHostTest, PlugAndUnplugSendNotices) {
    int notices = 0;
    host.SetDeviceChangeCallback([&] { ++notices; });
    auto module = host.AddModule();
    module.Unplug();
    module.Unplug();
    module.Plug();
    EXPECT_EQ(notices, 3);
}

// Stands in for another thread that cancels while the read waits.
class CancellingClock final : public Clock {
public:
    Duration Now() const override { return now_; }
    void Sleep(Duration duration) override {
        now_ += duration;
        if (onSleep) onSleep();
    }
    std::chrono::system_clock::time_point CalendarNow() const override { return {}; }
    std::function<void()> onSleep;

private:
    Duration now_{0};
};

TEST(SimulatedHidHostCancel, CancelEndsAPendingReadButNotALaterOne) {
    CancellingClock clock;
    SimulatedHidHost host(clock);
    auto module = host.AddModule();
    module.SetAnswerMode(AnswerMode::NoAnswer);
    auto device = host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite);
    Bytes buffer(kSpecialModeInputLength);

    device->CancelPendingRead();
    EXPECT_EQ(device->Read(buffer, milliseconds(5)).status, hid::ReadStatus::TimedOut);

    clock.onSleep = [&] { device->CancelPendingRead(); };
    EXPECT_EQ(device->Read(buffer, milliseconds(1000)).status, hid::ReadStatus::Cancelled);
}

// Sessions: one handle at a time on a module's interface.
class SimulatedSessionTest : public SimulatedHidHostTest {
protected:
    const hid::SessionHolder calibration{"calibration", 4711};
    const hid::SessionHolder regwright{"regwright", 815};
    SimulatedModule module = host.AddModule();
    std::unique_ptr<hid::HidDevice> first = OpenSpecialMode(module);
    std::unique_ptr<hid::HidDevice> second = OpenSpecialMode(module);
};

TEST_F(SimulatedSessionTest, OneHandleHoldsAndTheOtherLearnsWho) {
    EXPECT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Held);
    EXPECT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Held)
        << "claiming again keeps it";
    const auto refused = second->ClaimSession(regwright);
    EXPECT_EQ(refused.status, hid::SessionStatus::Busy);
    EXPECT_EQ(refused.holder, calibration);

    second->ReleaseSession();  // holds nothing: gives nothing of the first's away
    EXPECT_EQ(second->ClaimSession(regwright).status, hid::SessionStatus::Busy);
}

TEST_F(SimulatedSessionTest, SessionEndsAtReleaseAtCloseAndAtUnplug) {
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"release", [&] { first->ReleaseSession(); }},
        {"close", [&] { first.reset(); }},
        {"unplug",
         [&] {
             module.Unplug();
             module.Plug();
             second = OpenSpecialMode(module);
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        first = OpenSpecialMode(module);
        second = OpenSpecialMode(module);
        ASSERT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Held);
        ASSERT_EQ(second->ClaimSession(regwright).status, hid::SessionStatus::Busy);
        end();
        EXPECT_EQ(second->ClaimSession(regwright).status, hid::SessionStatus::Held);
        second.reset();
    }
}

TEST_F(SimulatedSessionTest, EachModuleAndInterfaceHasItsOwn) {
    const auto other = host.AddModule({.serial = u"TX000002"});
    auto otherSpecial = OpenSpecialMode(other);
    auto joystick = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    ASSERT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Held);
    EXPECT_EQ(otherSpecial->ClaimSession(regwright).status, hid::SessionStatus::Held);
    EXPECT_EQ(joystick->ClaimSession(regwright).status, hid::SessionStatus::Held);
}

TEST_F(SimulatedSessionTest, HandlesThatCannotTransferHoldNone) {
    auto query = host.Open(module.SpecialModePath(), hid::OpenMode::Query);
    EXPECT_EQ(query->ClaimSession(calibration).status, hid::SessionStatus::Failed);
    module.SetRefuseOpen(true);
    EXPECT_EQ(OpenSpecialMode(module)->ClaimSession(calibration).status,
              hid::SessionStatus::Failed);
    module.Unplug();
    EXPECT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Failed);
}

}  // namespace
}  // namespace tiltrix::sim
