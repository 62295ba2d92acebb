/*
 * Drives a simulated module host through its device interface and checks its answers, timing and
 * session rules on a hand-moved clock, so no test spends real time waiting. A typical test adds a
 * module, opens a handle on one of its paths, writes register requests and reads the answers, then
 * compares them with what the module itself reports. The module object plays the part of hardware
 * and user: it sets registers, delays, gravity and noise, and plugs or unplugs. Order matters
 * throughout, because answers wait in a queue and reads move the shared clock.
 */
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
    // The returned handle is not checked here, because some tests open one that is refused and
    // expect it to be invalid.
    std::unique_ptr<hid::HidDevice> OpenSpecialMode(const SimulatedModule& module) {
        return host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite);
    }
    // The read flag is merged into the address, so 0x14 goes out as 0x94. The last byte is only a
    // placeholder, which the answer replaces with the register's content.
    static Bytes ReadRequest(std::uint8_t address) {
        return {0x00, kCmdRegisterAccess, static_cast<std::uint8_t>(address | kRegisterReadFlag),
                0x00};
    }
    static Bytes WriteRequest(std::uint8_t address, std::uint8_t value) {
        return {0x00, kCmdRegisterAccess, address, value};
    }
    // The value of a register as its read's answer gives it.
    std::uint8_t ReadThrough(hid::HidDevice& device, std::uint8_t address) {
        // This uses EXPECT because the fatal ASSERT macros work only in functions that return
        // void. The helper also relies on an empty queue: an answer left over from an earlier
        // write would be read in place of this one.
        EXPECT_TRUE(device.Write(ReadRequest(address)));
        EXPECT_EQ(device.Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
        return buffer[kValueByte];
    }

    // Must stay declared before the host, which is constructed from it; members are initialized in
    // the order of their declaration and destroyed in reverse.
    TestClock clock;
    SimulatedHidHost host{clock};
    // The 0xEE filling makes a byte that a read failed to write stand out from the zeros that pad
    // an answer. Round brackets are needed, since braces would make a list of two elements.
    Bytes buffer = Bytes(kSpecialModeInputLength, 0xEE);
};

TEST_F(SimulatedHidHostTest, ListsInterfacesByPortJoystickFirst) {
    // Added with the higher port first, so the expected list can only come from sorting by port
    // and not from the order of adding. Within a port, suffix .0 is the joystick and .1 the
    // special-mode interface.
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
    // Facts can be read through a query handle, but a write on it is refused even though the
    // request is well formed.
    EXPECT_FALSE(special->Write(WriteRequest(0x0B, 1))) << "a query handle carries no reports";
}

TEST_F(SimulatedHidHostTest, EmptySerialReadsAsNone) {
    const auto module = host.AddModule({.serial = u""});
    // An empty serial comes back as an absent value and not as an empty string, so callers need to
    // test for presence only.
    EXPECT_FALSE(host.Open(module.JoystickPath(), hid::OpenMode::Query)->SerialNumber());
}

TEST_F(SimulatedHidHostTest, EveryOutputReportGetsExactlyOneAnswer) {
    auto module = host.AddModule();
    module.SetRegister(0x0C, 0x5A);
    auto device = OpenSpecialMode(module);

    // Both requests go out before anything is read, so two answers stand in the queue at once and
    // their order can be checked.
    ASSERT_TRUE(device->Write(WriteRequest(0x0B, 0x33)));
    ASSERT_TRUE(device->Write(ReadRequest(0x0C)));

    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer[3], 0x33) << "first the write's answer";
    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    // The address byte keeps the read flag: 0x0C with 0x80 set is 0x8C. The value 0x5A is the one
    // put into the register above.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{0x00, 0x82, 0x8C, 0x5A}));
    // A third read that runs into its time limit shows that neither request produced a second
    // answer.
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::TimedOut);
    EXPECT_EQ(module.Register(0x0B), 0x33);
}

// An answer repeats its request, so a host can tell which request it answers; byte 3 is
// the register's content for a read.
TEST_F(SimulatedHidHostTest, AnAnswerRepeatsItsRequest) {
    auto module = host.AddModule();
    module.SetRegister(0x14, 0xA6);
    auto device = OpenSpecialMode(module);
    // Nine bytes fill the report completely, so no padding is added and the marks in bytes 4 to 8
    // must come back unchanged.
    const Bytes marked{0x00, kCmdEndSpecialMode, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
    ASSERT_TRUE(device->Write(marked));
    ASSERT_TRUE(device->Write(ReadRequest(0x14)));
    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer, marked);
    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer, (Bytes{0x00, 0x82, 0x94, 0xA6, 0, 0, 0, 0, 0}));
}

// As a hidraw node's, a full queue takes nothing more: the answers kept are the oldest.
TEST_F(SimulatedHidHostTest, AFullQueueDropsTheNewestAnswers) {
    auto module = host.AddModule();
    auto device = OpenSpecialMode(module);
    // Three writes more than the queue holds. Each still succeeds, because losing an answer does
    // not make its write fail.
    for (std::size_t i = 0; i < kReportQueueCapacity + 3; ++i) {
        ASSERT_TRUE(device->Write(WriteRequest(0x0B, static_cast<std::uint8_t>(i))));
    }
    for (std::size_t i = 0; i < kReportQueueCapacity; ++i) {
        ASSERT_EQ(device->Read(buffer, milliseconds(0)).status, hid::ReadStatus::Ok);
        // The values 0, 1, 2 and so on come back from the start. Had the queue thrown out its
        // oldest entries, the first value would be 3. The comparison needs a capacity of at most
        // 256, since the value travels in one byte.
        EXPECT_EQ(buffer[kValueByte], i);
    }
    EXPECT_EQ(device->Read(buffer, milliseconds(0)).status, hid::ReadStatus::TimedOut);
}

TEST_F(SimulatedHidHostTest, RecordsPaddedOutputReportsAndReadsWithTheirTimes) {
    const auto module = host.AddModule();
    auto device = OpenSpecialMode(module);
    // The clock starts at zero, so this makes 20 ms the time expected in the first record and
    // tells a real time stamp from a default one.
    clock.Advance(milliseconds(20));
    device->Write(ReadRequest(0x14));
    device->Read(buffer, milliseconds(300));
    device->Flush();

    const auto wire = host.Wire();
    // One record each for the write, the read and the flush, in the order of the calls. The flush
    // is recorded although the read before it had already emptied the queue.
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_EQ(wire[0].direction, WireDirection::Out);
    EXPECT_EQ(wire[0].path, module.SpecialModePath());
    EXPECT_EQ(wire[0].time, milliseconds(20));
    // The four bytes of the request are recorded as the nine that go over the wire, filled up with
    // zeros.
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
    // The first answer is due at 10 ms, exactly now, and counts as received. The second write,
    // made at 10 ms, is answered at 20 ms, so the flush finds one answer to discard and returns 1.
    clock.Advance(milliseconds(10));
    device->Write(WriteRequest(0x0B, 2));
    ASSERT_EQ(device->Flush(), std::optional<std::size_t>(1));

    ASSERT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(buffer[3], 2) << "the answer still on its way survives the flush";
}

// The first two fields set up the module; the last two are what a read with a limit of 300 ms must
// return and how far it must move the clock.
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
    // The read itself advances the test clock while it waits, so the difference measured below is
    // exactly its simulated waiting time.
    const auto start = clock.Now();
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, param.expected);
    EXPECT_EQ(clock.Now() - start, param.elapsed);
}

// A 40 ms delay ends the read at 40 ms and not at the full limit. A delay of 900 ms lies beyond
// the limit, so the read gives up at 300 ms, just as it does when no answer comes.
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
    // The answer is prompt, so it is already in the handle's queue when the module goes away.
    device->Write(ReadRequest(0x14));
    module.Unplug();

    EXPECT_TRUE(host.EnumerateInterfaces().empty());
    // An answer received before the unplugging is still handed out; only the read after it, with
    // the queue empty, reports the failure.
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Failed);
    EXPECT_EQ(clock.Now(), milliseconds(0)) << "a dead handle must not wait";
    EXPECT_FALSE(device->Write(ReadRequest(0x14)));
    EXPECT_FALSE(device->Flush());
    // The module object still knows its path while unplugged, but opening that path gives a handle
    // that is not valid.
    EXPECT_FALSE(host.Open(module.SpecialModePath(), hid::OpenMode::Query)->IsValid());

    module.Plug();
    EXPECT_FALSE(device->Write(ReadRequest(0x14))) << "a handle from before the replug stays dead";
    // Plugging in again does not revive old handles. A program has to open the path anew, and the
    // fresh handle works at once.
    EXPECT_TRUE(OpenSpecialMode(module)->Write(ReadRequest(0x14)));
}

TEST_F(SimulatedHidHostTest, RefusedOpenGivesAnInvalidHandleButQueriesStillWork) {
    auto module = host.AddModule();
    // Set before the open, since it is the opening for transfer that is refused. The host still
    // returns a handle object, so callers must ask IsValid and not compare with null.
    module.SetRefuseOpen(true);
    auto device = OpenSpecialMode(module);
    EXPECT_FALSE(device->IsValid());
    EXPECT_FALSE(device->Write(ReadRequest(0x14)));
    EXPECT_EQ(device->Read(buffer, milliseconds(300)).status, hid::ReadStatus::Failed);
    EXPECT_TRUE(host.Open(module.SpecialModePath(), hid::OpenMode::Query)->Attributes());
}

TEST_F(SimulatedHidHostTest, JoystickReportsArriveAtTheModuleRateIntoABoundedQueue) {
    auto module = host.AddModule();
    // Without noise the report is fixed by gravity alone, which the comparison of whole reports
    // below depends on.
    module.SetNoiseAmplitude(0);
    module.SetGravity({0.0, 0.0, 1.0});
    // Opens the handle between two ticks. The first report then comes at 8 ms, on the module's own
    // schedule, and not one period after the open, which would be 11 ms.
    clock.Advance(milliseconds(3));
    auto joystick = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    Bytes report(kJoystickInputLength, 0xEE);

    ASSERT_EQ(joystick->Read(report, milliseconds(1000)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(clock.Now(), milliseconds(8)) << "waits for the next tick after the open";
    // After the report id come X, Y and Z, low byte first: 0x00, 0x02 is 512. A module lying flat
    // gives 512 on each axis, Z included with its 1 g.
    EXPECT_EQ(report, (Bytes{0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02}));

    // One hundred reports fall due with nobody reading, more than the queue holds. Gravity changes
    // only after that, so the new value can show first in the report of the next tick.
    clock.Advance(kJoystickReportPeriod * 100);
    module.SetGravity({0.0, 0.0, 0.0});
    const auto before = clock.Now();
    int queued = 0;
    while (joystick->Read(report, milliseconds(0)).status == hid::ReadStatus::Ok) ++queued;
    EXPECT_EQ(queued, static_cast<int>(kReportQueueCapacity));
    // A limit of zero takes what is there and does not wait, so emptying the queue leaves the time
    // untouched.
    EXPECT_EQ(clock.Now(), before);

    ASSERT_EQ(joystick->Read(report, milliseconds(1000)).status, hid::ReadStatus::Ok);
    EXPECT_EQ(report[5], 0x00) << "z = 0 g gives the raw value 256";
    EXPECT_EQ(report[6], 0x01);
}

// A report carries the reading of its own moment on the module's schedule, so a handle read
// late gets the very reports a handle read on time got; what its full queue lost is counted.
TEST_F(SimulatedHidHostTest, LateReaderGetsTheScheduledReportsAndCountsTheDropped) {
    auto module = host.AddModule();
    // Noise makes successive reports differ; without it, equal reports would hide a shift between
    // the two handles.
    module.SetNoiseAmplitude(40);
    auto prompt = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    // Each handle has a queue of its own, so reading through the first takes nothing from this
    // one.
    auto late = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    Bytes report(kJoystickInputLength, 0);
    std::vector<Bytes> onTime;
    for (int tick = 0; tick < 100; ++tick) {
        // Each read waits for the next tick and thereby moves the clock one period. After the loop
        // 100 reports have fallen due on the late handle too.
        ASSERT_EQ(prompt->Read(report, milliseconds(1000)).status, hid::ReadStatus::Ok);
        onTime.push_back(report);
    }
    std::vector<Bytes> fromQueue;
    while (late->Read(report, milliseconds(0)).status == hid::ReadStatus::Ok) {
        fromQueue.push_back(report);
    }
    ASSERT_EQ(fromQueue.size(), kReportQueueCapacity);
    // The late handle holds the last reports of the hundred. Joystick queues therefore drop their
    // oldest entries when full, the opposite of the special-mode answers, where the newest are
    // lost.
    EXPECT_EQ(fromQueue, std::vector<Bytes>(onTime.end() - kReportQueueCapacity, onTime.end()));

    // The entries stand in the order in which the handles were opened: first the prompt one, then
    // the late one.
    const auto queues = module.JoystickQueues();
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(queues[0].produced, 100u);
    EXPECT_EQ(queues[0].dropped, 0u);
    EXPECT_EQ(queues[1].produced, 100u);
    EXPECT_EQ(queues[1].dropped, 100u - kReportQueueCapacity);

    // Nobody reads for ten seconds: the module goes on reporting all the same.
    clock.Advance(milliseconds(10000));
    // At one report every 8 ms, 10000 ms bring 1250 more, on top of the 100 before. The prompt
    // handle's queue was empty at the start, so it can keep one capacity's worth and loses the
    // rest.
    EXPECT_EQ(module.JoystickQueues()[0].produced, 1350u);
    EXPECT_EQ(module.JoystickQueues()[0].dropped, 1250u - kReportQueueCapacity);
}

// Axis 0 is X and 1 is Y; any other number gives Z, so callers must stay within 0 to 2.
int AxisOf(const AxisCounts& counts, int axis) {
    return axis == 0 ? counts.x : axis == 1 ? counts.y : counts.z;
}

int Composed(std::uint8_t low, std::uint8_t high) {
    // The high register carries the upper eight bits and the low one the last two in its bits 7
    // and 6; the shift drops its flag in bit 0. For example, 0xC1 and 0xFF give 0x3FF, or 1023,
    // and subtracting 0x400 yields -1.
    const int bits = (high << 2) | (low >> 6);
    return bits >= 0x200 ? bits - 0x400 : bits;
}

// The sensor measures anew every millisecond; a reader who reads an axis's low register
// first gets the high register of that very sample, however late it asks for it.
TEST_F(SimulatedHidHostTest, AHighRegisterReadLateBelongsToTheSampleOfItsLowRegister) {
    auto module = host.AddModule();
    module.SetNoiseAmplitude(40);
    auto device = OpenSpecialMode(module);
    int samplesChanged = 0;
    for (int round = 0; round < 60; ++round) {
        // The rounds go through X, Y and Z in turn, each axis having its low register directly
        // followed by its high one.
        const int axis = round % 3;
        const auto low = static_cast<std::uint8_t>(kFirstDataRegister + 2 * axis);
        const auto high = static_cast<std::uint8_t>(low + 1);
        // Taken before the low register is read. A prompt answer does not move the clock, so both
        // see the same sample.
        const int sample = AxisOf(module.Counts(), axis);
        const std::uint8_t lowValue = ReadThrough(*device, low);
        // Waits 1 to 5 ms, which is at least one new measurement, so that a high register that was
        // not held could differ.
        clock.Advance(milliseconds(1 + round % 5));
        const int later = AxisOf(module.Counts(), axis);
        // Only the upper eight bits count here. A change in the last two bits alone leaves the
        // high register the same, and such a round could not reveal a missing hold.
        if ((later >> 2) != (sample >> 2)) ++samplesChanged;
        EXPECT_EQ(Composed(lowValue, ReadThrough(*device, high)), sample) << "round " << round;
        // Read, the high register is free again and follows the sensor.
        EXPECT_EQ(ReadThrough(*device, high), (later & 0x3FF) >> 2) << "round " << round;
    }
    EXPECT_GT(samplesChanged, 20) << "the reads must straddle samples that differ";
}

TEST_F(SimulatedHidHostTest, LookingAtADataRegisterFromOutsideLeavesTheHold) {
    auto module = host.AddModule();
    module.SetNoiseAmplitude(40);
    auto device = OpenSpecialMode(module);
    const int sample = module.Counts().y;
    // Reading the low Y register through the device takes the hold on 0x05.
    const std::uint8_t lowValue = ReadThrough(*device, 0x04);
    clock.Advance(milliseconds(3));
    // Looks at the register from the module's side. It must show the held byte without releasing
    // it, which the device read below confirms by getting the same byte.
    const std::uint8_t looked = module.Register(0x05);
    EXPECT_EQ(Composed(lowValue, looked), sample);
    EXPECT_EQ(ReadThrough(*device, 0x05), looked);
    // Looking at the low register must not take a new hold either, so 0x05 afterwards follows the
    // current sample.
    module.Register(0x04);
    EXPECT_EQ(module.Register(0x05), (module.Counts().y & 0x3FF) >> 2) << "released by the read";
}

// The 40 writes go out from 0 to 390 ms. Answers 0 to 4 are in by 490 ms at the latest, before the
// flush, while answer 39 comes at 590 ms at the earliest. Changing one of these numbers must keep
// both ends that way.
constexpr int kDelayedWrites = 40;
constexpr milliseconds kWriteSpacing{10};
constexpr milliseconds kShortestDelay{200};
constexpr milliseconds kLongestDelay{450};
constexpr milliseconds kFlushTime{500};

// The two lists run in parallel: entry i of the times is when entry i of the values was read.
// Comparing both lets a test check that a whole run repeats.
struct DelayedAnswers {
    std::vector<int> values;
    std::vector<Clock::Duration> times;

    bool operator==(const DelayedAnswers&) const = default;
};

// The answers to writes of 0, 1, 2 and so on, 10 ms apart under a random delay of 200 to
// 450 ms, that are left after a flush at 500 ms, and when each came. By then the answers to
// the first writes have all come and those to the last ones none, and in between the draws
// decide.
DelayedAnswers AnswersAfterAFlush(std::uint64_t seed) {
    // A clock and host of its own for each call, so that two runs with the same seed start from
    // the same state.
    TestClock clock;
    SimulatedHidHost host(clock);
    auto module = host.AddModule();
    module.SetSeed(seed);
    module.SetAnswerDelayRange(kShortestDelay, kLongestDelay);
    auto device = host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite);
    for (int value = 0; value < kDelayedWrites; ++value) {
        device->Write(Bytes{0x00, kCmdRegisterAccess, 0x0B, static_cast<std::uint8_t>(value)});
        clock.Advance(kWriteSpacing);
    }
    // The loop has left the clock at 400 ms, so this adds the remaining 100. The writes must end
    // before the flush time, or the step would be negative.
    clock.Advance(kFlushTime - clock.Now());
    device->Flush();
    DelayedAnswers answers;
    Bytes answer(kSpecialModeInputLength);
    // The limit is longer than the longest delay, so a timeout means that nothing is left. Since a
    // read returns as soon as its answer comes, the clock then shows the arrival time.
    while (device->Read(answer, milliseconds(1000)).status == hid::ReadStatus::Ok) {
        answers.values.push_back(answer[kValueByte]);
        answers.times.push_back(clock.Now());
    }
    return answers;
}

// A flush takes the answers that have come; were a later answer to overtake an earlier one,
// the flush would take it and leave the earlier one, and the answers would fall out of step.
TEST(SimulatedHidHostDelays, RandomDelaysStayInTheirRangeKeepTheOrderAndRepeat) {
    const auto answers = AnswersAfterAFlush(7);
    ASSERT_FALSE(answers.values.empty());
    const int first = answers.values.front();
    EXPECT_GT(first, 0) << "the flush must have taken some";
    // The answer to the last write is present, so the run ended because the queue was used up and
    // not because the tail was lost.
    EXPECT_EQ(answers.values.back(), kDelayedWrites - 1);
    int behindTheOneBefore = 0;
    for (std::size_t i = 0; i < answers.values.size(); ++i) {
        const int value = answers.values[i];
        EXPECT_EQ(value, first + static_cast<int>(i)) << "the flush took exactly the first ones";
        // Each value is also the index of its write, which gives the time of writing. Value 12 was
        // written at 120 ms and must arrive between 320 and 570 ms.
        const Clock::Duration written = kWriteSpacing * value;
        const Clock::Duration previous = i > 0 ? answers.times[i - 1] : Clock::Duration{0};
        EXPECT_GE(answers.times[i], written + kShortestDelay) << value;
        EXPECT_LE(answers.times[i], std::max(written + kLongestDelay, previous)) << value;
        // An answer whose draw would put it ahead is held back to the time of the one before. If
        // write 10 is due at 550 ms and write 11 draws 310 ms, both come at 550 ms.
        if (answers.times[i] == previous) ++behindTheOneBefore;
    }
    EXPECT_GT(behindTheOneBefore, 0) << "some draws must have tried to overtake";
    EXPECT_EQ(AnswersAfterAFlush(7), answers) << "the same seed, the same run";
    EXPECT_NE(AnswersAfterAFlush(8).times, answers.times);
}

// An interval of 0 means that no answer is dropped. The name becomes part of the test's name, so
// it may hold only letters and digits.
struct DropCase {
    const char* name;
    std::uint32_t dropEvery;
    milliseconds shortest;
    milliseconds longest;
    std::vector<int> answered;  // of the writes of 1 to 6
};

class DroppedAnswers : public SimulatedHidHostTest,
                       public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedAnswers, EveryNthAnswerIsLostButItsWriteIsDone) {
    const auto& param = GetParam();
    auto module = host.AddModule();
    module.SetAnswerDelayRange(param.shortest, param.longest);
    module.SetDropEveryNthAnswer(param.dropEvery);
    auto device = OpenSpecialMode(module);
    for (std::uint8_t value = 1; value <= 6; ++value) {
        ASSERT_TRUE(device->Write(WriteRequest(0x0B, value)));
        // The register has the new value straight after the write, before its answer is due and
        // even if that answer is lost.
        EXPECT_EQ(module.Register(0x0B), value);
    }
    std::vector<int> answered;
    while (device->Read(buffer, milliseconds(300)).status == hid::ReadStatus::Ok) {
        answered.push_back(buffer[kValueByte]);
        // The writes were made at time zero without moving the clock, so its reading is the delay
        // of the answer just read. The timeout of the last read falls outside these checks.
        EXPECT_GE(clock.Now(), param.shortest);
        EXPECT_LE(clock.Now(), param.longest);
    }
    EXPECT_EQ(answered, param.answered);
}

// Counting starts at 1 with the first answer: an interval of 3 loses the third and sixth, and an
// interval of 2 loses the second, fourth and sixth. The last case combines dropping with a delay
// to show that lost answers do not upset the timing of the others.
INSTANTIATE_TEST_SUITE_P(
    Intervals, DroppedAnswers,
    ::testing::Values(
        DropCase{"EveryThird", 3, milliseconds(0), milliseconds(0), {1, 2, 4, 5}},
        DropCase{"Every", 1, milliseconds(0), milliseconds(0), {}},
        DropCase{"None", 0, milliseconds(0), milliseconds(0), {1, 2, 3, 4, 5, 6}},
        DropCase{"EverySecondWhileSlow", 2, milliseconds(10), milliseconds(20), {1, 3, 5}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SimulatedHidHostTest, PlugAndUnplugSendNotices) {
    int notices = 0;
    // Registered before the module is added, since adding it already counts as plugging in. The
    // three notices come from the adding, the first unplug and the plug; unplugging a module that
    // is already gone sends none.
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
        // Time moves first and the hook runs after it, so whatever the hook does happens in the
        // middle of the wait of whoever called Sleep.
        now_ += duration;
        // Calling an empty std::function throws, and the first read of the test runs without a
        // hook.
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
    // Without an answer the read has to wait, which gives the cancel something to interrupt.
    module.SetAnswerMode(AnswerMode::NoAnswer);
    auto device = host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite);
    Bytes buffer(kSpecialModeInputLength);

    // No read is waiting yet, so this must leave nothing behind. A remembered cancel would end the
    // next read as Cancelled and not as TimedOut.
    device->CancelPendingRead();
    EXPECT_EQ(device->Read(buffer, milliseconds(5)).status, hid::ReadStatus::TimedOut);

    // Set only now, so the read above stays undisturbed. From here on the first sleep inside a
    // read cancels that same read.
    clock.onSleep = [&] { device->CancelPendingRead(); };
    EXPECT_EQ(device->Read(buffer, milliseconds(1000)).status, hid::ReadStatus::Cancelled);
}

// Sessions: one handle at a time on a module's interface.
class SimulatedSessionTest : public SimulatedHidHostTest {
protected:
    const hid::SessionHolder calibration{"calibration", 4711};
    const hid::SessionHolder regwright{"regwright", 815};
    // Must come before the two handles, whose initializers open this module's path. The host it is
    // added to belongs to the base class and exists by then.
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
    // A refused claim names the present holder, so a program can tell its user who has the module.
    EXPECT_EQ(refused.holder, calibration);

    second->ReleaseSession(
        hid::AnswersDue::None);  // holds nothing: gives nothing of the first's away
    EXPECT_EQ(second->ClaimSession(regwright).status, hid::SessionStatus::Busy);
}

TEST_F(SimulatedSessionTest, SessionEndsAtReleaseAtCloseAndAtUnplug) {
    // Each ending must free the module for the second handle. The unplug case also has to reopen
    // that handle, because a replug leaves the earlier ones dead.
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"release", [&] { first->ReleaseSession(hid::AnswersDue::None); }},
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
        // Fresh handles for each round, as the close case leaves the first one empty and every
        // round ends by closing the second.
        first = OpenSpecialMode(module);
        second = OpenSpecialMode(module);
        ASSERT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Held);
        ASSERT_EQ(second->ClaimSession(regwright).status, hid::SessionStatus::Busy);
        end();
        EXPECT_EQ(second->ClaimSession(regwright).status, hid::SessionStatus::Held);
        second.reset();
    }
}

// The word a holder leaves at release reaches the next holder once, whoever that is.
TEST_F(SimulatedSessionTest, TheNextHolderLearnsWhetherAnswersMayStillCome) {
    ASSERT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Held);
    // Leaves word that late answers may still arrive, which the next holder needs to know so as
    // not to take them for its own.
    first->ReleaseSession(hid::AnswersDue::MayStillCome);
    const auto next = second->ClaimSession(regwright);
    EXPECT_EQ(next.status, hid::SessionStatus::Held);
    EXPECT_EQ(next.left, hid::AnswersDue::MayStillCome);
    // Claiming again keeps the session but does not repeat the word, which was handed over with
    // the first claim.
    EXPECT_EQ(second->ClaimSession(regwright).left, hid::AnswersDue::None) << "held already";
    second->ReleaseSession(hid::AnswersDue::None);
    EXPECT_EQ(first->ClaimSession(calibration).left, hid::AnswersDue::None);
    // The first handle holds the session now, so this release neither ends it nor leaves a word.
    second->ReleaseSession(hid::AnswersDue::MayStillCome);
    EXPECT_EQ(second->ClaimSession(regwright).status, hid::SessionStatus::Busy)
        << "one that holds nothing says nothing";
    first->ReleaseSession(hid::AnswersDue::None);
    // Had the word of the handle without a session been kept, it would show up here as
    // MayStillCome.
    EXPECT_EQ(second->ClaimSession(regwright).left, hid::AnswersDue::None);
}

TEST_F(SimulatedSessionTest, EachModuleAndInterfaceHasItsOwn) {
    const auto other = host.AddModule({.serial = u"TX000002"});
    auto otherSpecial = OpenSpecialMode(other);
    auto joystick = host.Open(module.JoystickPath(), hid::OpenMode::ReadWrite);
    ASSERT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Held);
    EXPECT_EQ(otherSpecial->ClaimSession(regwright).status, hid::SessionStatus::Held);
    // The same holder can have sessions on several interfaces at once; the claim on the
    // special-mode interface does not block the joystick of the same module.
    EXPECT_EQ(joystick->ClaimSession(regwright).status, hid::SessionStatus::Held);
}

TEST_F(SimulatedSessionTest, HandlesThatCannotTransferHoldNone) {
    auto query = host.Open(module.SpecialModePath(), hid::OpenMode::Query);
    // The answer is Failed and not Busy: nobody holds the session, but this handle cannot carry
    // transfers.
    EXPECT_EQ(query->ClaimSession(calibration).status, hid::SessionStatus::Failed);
    module.SetRefuseOpen(true);
    EXPECT_EQ(OpenSpecialMode(module)->ClaimSession(calibration).status,
              hid::SessionStatus::Failed);
    module.Unplug();
    // This handle was valid when opened, before the refusal was set, and loses its ability to
    // claim only by the unplugging.
    EXPECT_EQ(first->ClaimSession(calibration).status, hid::SessionStatus::Failed);
}

}  // namespace
}  // namespace tiltrix::sim
