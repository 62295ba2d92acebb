/*
 * Drives the sampler with a simulated module and a test clock, so that ticks, readings and log
 * sizes come out as exact numbers. The SamplerTest fixture runs the real sampling thread: a module
 * is handed over, Start is called, and RunTicks lets the thread through a given number of ticks
 * before the test looks at the results. What the thread reports lands in a RecordingObserver under
 * a mutex. The SamplerRun tests call Run on the test's own thread instead, with waiters that move
 * the clock themselves, to check limits, stop requests and late ticks.
 */
#include "sampling/sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <vector>

#include "modulelink/discovery.h"
#include "platform/test_clock.h"
#include "sampling/testing/full_device.h"
#include "sampling/testing/stepped_tick_waiter.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::sampling {
namespace {

using std::chrono::milliseconds;

// What the sampling thread told, kept for the test's thread.
class RecordingObserver final : public SamplingObserver {
public:
    // Both lists grow under one lock, so entry i of one belongs to entry i of the other.
    void OnReading(const AccelSample& sample, const TickTiming& timing) override {
        std::lock_guard lock(mutex_);
        readings_.push_back(sample);
        timings_.push_back(timing);
    }
    void OnPointAdded() override {
        std::lock_guard lock(mutex_);
        ++points_;
    }
    void OnDeliveryChanged(bool delivering) override {
        std::lock_guard lock(mutex_);
        deliveryChanges_.push_back(delivering);
    }
    // The path goes into the text so that a test can check which file the notice was about.
    void OnLogWriteFailed(const std::filesystem::path& path, const std::string& reason) override {
        std::lock_guard lock(mutex_);
        failures_.push_back(path.string() + ": " + reason);
    }

    // The getters return copies, since the sampling thread may append to the lists while the test
    // still looks at them.
    std::vector<AccelSample> readings() const {
        std::lock_guard lock(mutex_);
        return readings_;
    }
    std::vector<TickTiming> timings() const {
        std::lock_guard lock(mutex_);
        return timings_;
    }
    int points() const {
        std::lock_guard lock(mutex_);
        return points_;
    }
    std::vector<bool> deliveryChanges() const {
        std::lock_guard lock(mutex_);
        return deliveryChanges_;
    }
    std::vector<std::string> failures() const {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<AccelSample> readings_;
    std::vector<TickTiming> timings_;
    int points_ = 0;
    std::vector<bool> deliveryChanges_;
    std::vector<std::string> failures_;
};

class SamplerTest : public ::testing::Test {
protected:
    // The observer is set before a test can start the thread, and noise is turned off because the
    // tests compare readings for equality.
    SamplerTest() {
        sampler.SetObserver(&observer);
        module.SetNoiseAmplitude(0);
    }
    // A failed ASSERT leaves the test body early, so the thread is stopped here, while the
    // observer, waiter and clock it uses still exist.
    ~SamplerTest() override { sampler.Stop(); }

    // 256 counts make 1.0 of gravity: 40 counts are set as 0.15625. Dividing by a power of two is
    // exact in a double, so no rounding creeps into the expected counts.
    void SetCounts(int x, int y, int z) { module.SetGravity({x / 256.0, y / 256.0, z / 256.0}); }
    ModuleDevice Opened() {
        ModuleDevice device;
        OpenModuleBySerial(host, u"TX000001", device);
        return device;
    }
    // The module is handed over first, so that the very first tick already has something to read.
    void StartWithModule() {
        sampler.HandOver(Opened());
        sampler.Start();
    }
    // The name of a parameterised test contains a slash, as in LinesNeedArmedAndStarted/Both,
    // which would otherwise be taken for a directory. The random number keeps runs at the same
    // time from sharing a file.
    std::filesystem::path LogPath() const {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return std::filesystem::temp_directory_path() /
               ("sampler_log_" + std::to_string(std::random_device{}()) + "_" + name + ".csv");
    }
    // Throws when the file does not exist, so an expected size of 0 also proves that the file was
    // created.
    static std::size_t FileSize(const std::filesystem::path& path) {
        return static_cast<std::size_t>(std::filesystem::file_size(path));
    }

    // The order of these members matters: the clock is built before all that is given it, and the
    // sampler comes last, so it is destroyed before the observer and waiter it uses.
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    sim::SimulatedModule module{host.AddModule({.serial = u"TX000001"})};
    SteppedTickWaiter waiter{clock};
    RecordingObserver observer;
    Sampler sampler{clock, waiter};
};

TEST_F(SamplerTest, ReadsOneReportATickOnAnAbsoluteSchedule) {
    SetCounts(40, -20, 256);
    sampler.SetFactor(2);
    const auto start = clock.Now();
    StartWithModule();
    ASSERT_TRUE(waiter.RunTicks(5));

    const auto readings = observer.readings();
    ASSERT_EQ(readings.size(), 5u);
    for (const auto& reading : readings) EXPECT_EQ(reading, (AccelSample{40, -20, 256}));
    const auto timings = observer.timings();
    for (std::size_t i = 0; i < timings.size(); ++i) {
        // The first tick is due one period after the start, so five ticks have deadlines at 1 to 5
        // periods, computed from the start and not from the tick before.
        EXPECT_EQ(timings[i].deadline, start + static_cast<long>(i + 1) * kSamplePeriodMs);
    }
    EXPECT_EQ(observer.points(), 5);
    const auto history = sampler.CopyHistory();
    // Points are counts divided by the factor of 2: 40 gives 20, -20 gives -10 and 256 gives 128.
    EXPECT_EQ(history.axes[0].back(), 20);
    EXPECT_EQ(history.axes[1].back(), -10);
    EXPECT_EQ(history.axes[2].back(), 128);
    // New points enter at the end, so five of them fill the last five places and the sixth from
    // the end is still zero.
    EXPECT_EQ(history.axes[0][kHistoryLength - 6], 0);
    EXPECT_EQ(sampler.Counts().readings, 5u);
}

TEST_F(SamplerTest, GroupOfThreeMakesAPointEveryThirdTick) {
    sampler.SetGroup(3);
    StartWithModule();
    ASSERT_TRUE(waiter.RunTicks(2));
    EXPECT_EQ(observer.points(), 0);
    ASSERT_TRUE(waiter.RunTicks(1));
    EXPECT_EQ(observer.points(), 1);
    // Nine ticks in all make three points of three readings each.
    ASSERT_TRUE(waiter.RunTicks(6));
    EXPECT_EQ(observer.points(), 3);
}

// A failed read is no reading: the chart and the log get nothing from it, and sampling
// goes on with the module handed over once it is back.
TEST_F(SamplerTest, FailedReadsAddNothingUntilTheModuleIsHandedOverAgain) {
    SetCounts(100, 100, 100);
    const auto path = LogPath();
    // A true result would mean that the file could not be created.
    ASSERT_FALSE(sampler.CreateLogFile(path));
    sampler.SetFlags({true, true, true});
    StartWithModule();
    ASSERT_TRUE(waiter.RunTicks(3));
    const auto before = sampler.CopyHistory();

    module.Unplug();
    ASSERT_TRUE(waiter.RunTicks(4));
    // Four failed reads must not even shift the history; a zero pushed in for each would show
    // here.
    EXPECT_EQ(sampler.CopyHistory(), before);
    EXPECT_EQ(observer.readings().size(), 3u);
    EXPECT_EQ(sampler.Counts().failedReads, 4u);
    EXPECT_FALSE(sampler.Delivering());
    // Lines still buffered would be missing from the file size.
    sampler.FlushLogFile();
    // The stamps differ from line to line, but just the length is compared, so one line formatted
    // now stands for all three.
    EXPECT_EQ(FileSize(path), 3 * FormatLogLine(CurrentTimeStamp(clock), {100, 100, 100}).size());

    module.Plug();
    // The returned module is opened anew, and that device takes the place of the one that was
    // lost.
    sampler.HandOver(Opened());
    ASSERT_TRUE(waiter.RunTicks(2));
    EXPECT_EQ(observer.readings().size(), 5u);
    EXPECT_TRUE(sampler.Delivering());
    // A change is told once, not per tick: four failures give a single false. Nothing is told for
    // the good readings at the start, so the first entry is the loss.
    EXPECT_EQ(observer.deliveryChanges(), (std::vector<bool>{false, true}));
    // The counts are the same as before, but five points now stand where there were three.
    EXPECT_NE(sampler.CopyHistory(), before);
    sampler.Stop();
    sampler.CloseLogFile();
    // Three lines from before the unplugging and two from after it; the four failed ticks left
    // none.
    EXPECT_EQ(FileSize(path), 5 * FormatLogLine(CurrentTimeStamp(clock), {100, 100, 100}).size());
    std::filesystem::remove(path);
}

TEST_F(SamplerTest, NoModuleAtStartMeansNoReadings) {
    sampler.Start();
    ASSERT_TRUE(waiter.RunTicks(3));
    EXPECT_TRUE(observer.readings().empty());
    EXPECT_EQ(observer.points(), 0);
    // Delivery counts as going on until a tick fails, so a missing module is told as one change to
    // false.
    EXPECT_EQ(observer.deliveryChanges(), (std::vector<bool>{false}));
}

// One combination of flags and whether it lets lines through. The name becomes the end of the
// test's name.
struct FlagCase {
    const char* name;
    RecordingFlags flags;
    bool writes;
};

class RecordingFlagsTest : public SamplerTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(RecordingFlagsTest, LinesNeedArmedAndStarted) {
    const auto path = LogPath();
    ASSERT_FALSE(sampler.CreateLogFile(path));
    SetCounts(250, -3, 12);  // 44 bytes a line at a ten-digit stamp
    sampler.SetFlags(GetParam().flags);
    StartWithModule();
    ASSERT_TRUE(waiter.RunTicks(4));
    sampler.Stop();
    sampler.CloseLogFile();
    // Four ticks give 4 * 44 = 176 bytes when both flags are set. Otherwise the file exists but
    // stays empty.
    EXPECT_EQ(FileSize(path), GetParam().writes ? 4 * 44u : 0u);
    std::filesystem::remove(path);
}

// The second flag in the inner braces is started and the third is armed, as the cases ArmedOnly
// and StartedOnly show.
INSTANTIATE_TEST_SUITE_P(Cases, RecordingFlagsTest,
                         ::testing::Values(FlagCase{"Both", {true, true, true}, true},
                                           FlagCase{"ArmedOnly", {true, false, true}, false},
                                           FlagCase{"StartedOnly", {true, true, false}, false},
                                           FlagCase{"None", {false, false, false}, false}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(SamplerTest, FailedWriteStopsWritingWithOneNotice) {
    const auto full = testing::FullDevice();
    if (!full) GTEST_SKIP() << "no device that is always full";
    ASSERT_FALSE(sampler.CreateLogFile(*full));
    sampler.SetFlags({true, true, true});
    StartWithModule();
    ASSERT_TRUE(waiter.RunTicks(3));
    // A write error may not show until buffered lines are forced out, so the flush comes before
    // the checks.
    sampler.FlushLogFile();
    // Three ticks had a line to write, yet a single notice may arrive.
    ASSERT_EQ(observer.failures().size(), 1u);
    EXPECT_NE(observer.failures()[0].find(full->string()), std::string::npos);
    EXPECT_FALSE(sampler.LogFileOpen());
    EXPECT_FALSE(sampler.Flags().m_bRecordStarted);
    EXPECT_FALSE(sampler.Flags().m_bFileCreated) << "the closed file no longer counts as created";
    // Sampling itself goes on.
    EXPECT_EQ(observer.readings().size(), 3u);
}

TEST_F(SamplerTest, FactorChangeAppliesToLaterPointsOnly) {
    SetCounts(60, 0, 0);
    sampler.SetFactor(2);
    StartWithModule();
    ASSERT_TRUE(waiter.RunTicks(1));
    sampler.SetFactor(6);
    ASSERT_TRUE(waiter.RunTicks(1));
    const auto history = sampler.CopyHistory();
    // The history keeps points already divided: 60 / 2 = 30 stays as it was, and the next point is
    // 60 / 6 = 10.
    EXPECT_EQ(history.axes[0][kHistoryLength - 2], 30);
    EXPECT_EQ(history.axes[0][kHistoryLength - 1], 10);
}

TEST_F(SamplerTest, StartClearsTheHistory) {
    SetCounts(60, 60, 60);
    StartWithModule();
    ASSERT_TRUE(waiter.RunTicks(2));
    sampler.Stop();
    EXPECT_NE(sampler.CopyHistory(), SampleHistory{});
    sampler.Start();
    // No tick has been granted since the second Start, so the history must have been cleared by
    // Start itself and not by a first reading.
    EXPECT_EQ(sampler.CopyHistory(), SampleHistory{});
}

// A joystick handle whose read waits until it is cancelled: a module that went silent.
class SilentJoystick final : public hid::HidDevice {
public:
    bool IsValid() const override { return true; }
    std::optional<hid::HidAttributes> Attributes() override { return std::nullopt; }
    std::optional<hid::HidCaps> Capabilities() override { return std::nullopt; }
    std::optional<std::u16string> SerialNumber() override { return std::nullopt; }
    bool Write(std::span<const std::uint8_t>) override { return false; }
    std::optional<std::size_t> Flush() override { return 0; }
    hid::SessionClaim ClaimSession(const hid::SessionHolder&) override { return {}; }
    void ReleaseSession(hid::AnswersDue) override {}
    // Ignores its time limit, so that nothing but a cancel ends it. The wait gives up the mutex,
    // which lets AwaitRead see waiting_ and CancelPendingRead set cancelled_.
    hid::ReadResult Read(std::span<std::uint8_t>, milliseconds) override {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return cancelled_; });
        waiting_ = false;
        return {hid::ReadStatus::Cancelled, 0};
    }
    void CancelPendingRead() override {
        std::lock_guard lock(mutex_);
        // A cancel without a pending read has no effect on a later one. Once set, the flag stays,
        // so further reads return at once.
        if (waiting_) cancelled_ = true;
        changed_.notify_all();
    }
    // The limit is real time, not the test clock's, and turns a read that never comes into a
    // failed test instead of a hang.
    bool AwaitRead() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return waiting_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool cancelled_ = false;
};

TEST_F(SamplerTest, StopBreaksOffAReadThatWaitsForTheModule) {
    ModuleDevice silent;
    auto device = std::make_unique<SilentJoystick>();
    // Ownership moves on to the sampler, so this pointer is good just as long as the sampler keeps
    // the device.
    SilentJoystick* joystick = device.get();
    silent.m_hDevice[0] = std::move(device);
    // Set by hand, as this device did not go through OpenModuleBySerial.
    silent.m_Caps.inputReportLength = 7;
    sampler.HandOver(std::move(silent));
    sampler.Start();
    // The tick is granted once the thread is waiting for it, and the stop comes once the read is
    // blocked. An earlier stop would end the thread without testing the cancel.
    ASSERT_TRUE(waiter.AwaitWaitingThread());
    waiter.Grant(1);
    ASSERT_TRUE(joystick->AwaitRead());
    sampler.Stop();
    EXPECT_FALSE(sampler.IsRunning());
    // The read that was broken off counts as a failed one.
    EXPECT_EQ(sampler.Counts().failedReads, 1u);
}

// The clock's own sleeps: the run happens on the test's thread.
class SleepingWaiter final : public TickWaiter {
public:
    explicit SleepingWaiter(Clock& clock) : clock_(clock) {}
    // A deadline already passed returns at once. The result is never false, so a run with this
    // waiter ends by its limits or by RequestStop.
    bool WaitUntil(Clock::Duration deadline) override {
        const auto now = clock_.Now();
        if (deadline > now) clock_.Sleep(deadline - now);
        return true;
    }
    void Interrupt() override {}
    void Reset() override {}

private:
    Clock& clock_;
};

TEST(SamplerRun, EndsAtItsTickLimitOrDuration) {
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    host.AddModule({.serial = u"TX000001"});
    SleepingWaiter waiter(clock);
    Sampler sampler(clock, waiter);
    ModuleDevice device;
    ASSERT_TRUE(OpenModuleBySerial(host, u"TX000001", device));
    sampler.HandOver(std::move(device));

    auto counts = sampler.Run({.ticks = 10});
    EXPECT_EQ(counts.ticks, 10u);
    EXPECT_EQ(counts.readings, 10u);
    EXPECT_EQ(counts.failedReads, 0u);

    const auto start = clock.Now();
    counts = sampler.Run({.duration = milliseconds(1000)});
    // At 8 ms a tick, 1000 ms hold 125 ticks. The counts begin anew with each Run; otherwise the
    // ten ticks from before would make 135.
    EXPECT_EQ(counts.ticks, 125u);
    EXPECT_EQ(counts.readings, 125u);
    // The tick that falls exactly on the end of the duration still runs.
    EXPECT_EQ(counts.lastTick - start, milliseconds(1000));
}

TEST(SamplerRun, EndsBeforeTheNextTickOnceAStopIsRequested) {
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    host.AddModule({.serial = u"TX000001"});
    SleepingWaiter waiter(clock);
    Sampler sampler(clock, waiter);
    class StopAtFifth final : public SamplingObserver {
    public:
        explicit StopAtFifth(Sampler& sampler) : sampler_(sampler) {}
        void OnReading(const AccelSample&, const TickTiming&) override {
            // Called from within the fifth tick on the run's own thread. That tick is completed
            // and counted, and the sixth does not begin.
            if (++readings_ == 5) sampler_.RequestStop();
        }

    private:
        Sampler& sampler_;
        int readings_ = 0;
    } observer(sampler);
    sampler.SetObserver(&observer);
    ModuleDevice device;
    ASSERT_TRUE(OpenModuleBySerial(host, u"TX000001", device));
    sampler.HandOver(std::move(device));
    EXPECT_EQ(sampler.Run({.ticks = 100}).ticks, 5u);
}

// Holds the thread up once, at its fifth wait, for the given number of periods; otherwise
// sleeps the test clock to each deadline.
class StallingWaiter final : public TickWaiter {
public:
    StallingWaiter(TestClock& clock, int stalledPeriods)
        : clock_(clock), stalledPeriods_(stalledPeriods) {}
    bool WaitUntil(Clock::Duration deadline) override {
        // The clock jumps before the deadline is looked at, so the deadline has passed and the
        // wait returns without a further advance.
        if (++waits_ == 5) clock_.Advance(stalledPeriods_ * kSamplePeriodMs);
        const auto now = clock_.Now();
        if (deadline > now) clock_.Advance(deadline - now);
        return true;
    }
    void Interrupt() override {}
    void Reset() override {}

private:
    TestClock& clock_;
    int stalledPeriods_;
    int waits_ = 0;
};

// The thread stalls for twenty periods once: the ticks it missed run at once and read
// the reports the module queued meanwhile, so no reading is lost.
TEST(SamplerRun, LateTicksCatchUpFromTheQueue) {
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    auto module = host.AddModule({.serial = u"TX000001"});
    StallingWaiter waiter(clock, 20);
    Sampler sampler(clock, waiter);
    ModuleDevice device;
    ASSERT_TRUE(OpenModuleBySerial(host, u"TX000001", device));
    sampler.HandOver(std::move(device));

    // The fifth wait begins at tick 4 and ends at tick 24's time, so ticks 5 to 24 are all due at
    // once and are read one after another.
    const auto counts = sampler.Run({.ticks = 100});
    EXPECT_EQ(counts.readings, 100u);
    EXPECT_EQ(counts.skippedTicks, 0u);
    const auto queues = module.JoystickQueues();
    ASSERT_EQ(queues.size(), 1u);
    EXPECT_EQ(queues[0].dropped, 0u);
    // One report per period up to tick 100, each of them read.
    EXPECT_EQ(queues[0].produced, 100u);
}

// A stall far longer than the module queues: every tick due is either read or counted as
// given up, and the tick due when the thread wakes is read then, not dropped unnoticed.
TEST(SamplerRun, ALongStallGivesUpTicksAndCountsEachOne) {
    TestClock clock;
    sim::SimulatedHidHost host{clock};
    auto module = host.AddModule({.serial = u"TX000001"});
    StallingWaiter waiter(clock, 200);
    Sampler sampler(clock, waiter);
    ModuleDevice device;
    ASSERT_TRUE(OpenModuleBySerial(host, u"TX000001", device));
    sampler.HandOver(std::move(device));
    RecordingObserver observer;
    sampler.SetObserver(&observer);

    const auto counts = sampler.Run({.ticks = 400});
    // The fifth wait starts at tick 4's time and wakes 200 periods on, at tick 204's deadline.
    EXPECT_EQ(counts.skippedTicks, 199u);
    EXPECT_EQ(counts.readings, 201u);
    EXPECT_EQ(counts.ticks, counts.readings);
    const auto timings = observer.timings();
    ASSERT_EQ(timings.size(), 201u);
    // Index 4 is the fifth reading, the first after the stall. It woke exactly on its deadline, so
    // it is not a late tick. The times are compared with the clock itself, which stands at zero
    // when the run starts.
    EXPECT_EQ(timings[4].deadline, 204 * kSamplePeriodMs);
    EXPECT_EQ(timings[4].woke, 204 * kSamplePeriodMs);
}

}  // namespace
}  // namespace tiltrix::sampling
