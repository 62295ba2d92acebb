// tiltrix program --watch on device notices, and Ctrl+C during program runs.
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// How many EEPROM cells of the project went to the module so far.
std::size_t CellsSent(const sim::SimulatedHidHost& host, const sim::SimulatedModule& module) {
    // Wire holds the reports sent so far, so the count only grows. Byte 2 of a report carries the
    // cell address: 0x2B to 0x35 inclusive are eleven cells, so one full run counts 11 and two
    // runs count 22. The path check keeps the modules apart when several are programmed at once.
    const auto sent = host.Wire(sim::WireDirection::Out);
    return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [&](const auto& r) {
        return r.path == module.SpecialModePath() && r.bytes[2] >= 0x2B && r.bytes[2] <= 0x35;
    }));
}

// Takes the text between the quotes after the event key. The 9 is the length of "event":" with its
// quotes and colon, so {"schema":1,"event":"removed","serial":"TX1"} gives removed. The line must
// have that key, as the result of find is used unchecked.
std::string EventOf(const std::string& line) {
    const auto start = line.find("\"event\":\"") + 9;
    return line.substr(start, line.find('"', start) - start);
}

// The simulated bus, with one interface left out of every listing while the test says so:
// a module still coming up, or one whose second interface did not answer the scan.
class HalfShownHost final : public hid::HidHost {
public:
    // Only a reference is kept, so the wrapped host must outlive this one.
    explicit HalfShownHost(hid::HidHost& host) : host_(host) {}

    std::vector<hid::InterfacePath> EnumerateInterfaces() override {
        auto paths = host_.EnumerateInterfaces();
        // Only the listing is filtered. Open still reaches the hidden interface, so a command that
        // guessed its path instead of listing it would not be stopped here.
        if (hidden) std::erase(paths, *hidden);
        return paths;
    }
    std::unique_ptr<hid::HidDevice> Open(const hid::InterfacePath& path,
                                         hid::OpenMode mode) override {
        return host_.Open(path, mode);
    }
    // Notices come from the wrapped host alone. Setting or clearing hidden raises none, so a watch
    // can learn of that change only by listing again.
    void SetDeviceChangeCallback(DeviceChangeCallback callback) override {
        host_.SetDeviceChangeCallback(std::move(callback));
    }

    // Public so that a test can switch it while the command runs. Empty means that the listing
    // passes unchanged.
    std::optional<hid::InterfacePath> hidden;

private:
    hid::HidHost& host_;
};

// A module seen with one interface only is not taken for a module until it is seen whole:
// a run on half a module could only fail.
TEST_F(TiltrixTest, WatchWaitsForAModuleToShowBothInterfaces) {
    auto module = host.AddModule({.serial = u"TX1"});
    HalfShownHost halfShown(host);
    halfShown.hidden = module.SpecialModePath();
    // The command calls this again and again while it watches, which makes it the place where a
    // test changes the bus at a given time of the test clock. Here the second interface appears at
    // 600 ms, and the watch ends at 3 s.
    keepRunning = [&] {
        if (clock.Now() >= milliseconds(600)) halfShown.hidden.reset();
        return clock.Now() < seconds(3);
    };
    // The context is built by hand to give the command the wrapper in place of the bare bus.
    // keepRunning then has to be handed over by hand too.
    CliContext context(halfShown, clock, out, err);
    context.keepRunning = keepRunning;
    EXPECT_EQ(RunTiltrix({"program", WriteConfig("p.cfg", kProject), "--watch"}, context), 0)
        << err.str();
    // One result and a count of 1 show that the 600 ms with half a module started no run, not even
    // a failed one.
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: TX1   C: Ok", "Count: 1   Failed: 0"}));
    EXPECT_EQ(err.str(), "");
}

// The facts of an interface as the system still shows them after its device went: readable,
// though nothing can be opened on it any more.
class StaleFacts final : public hid::HidDevice {
public:
    StaleFacts(hid::HidAttributes attributes, hid::HidCaps caps, std::u16string serial)
        : attributes_(attributes), caps_(caps), serial_(std::move(serial)) {}

    // Claims to be valid although the device is gone; this is what makes the interface look
    // present to code that only queries it. Write fails and Read brings back an empty result, so
    // no exchange with the module can succeed through it.
    bool IsValid() const override { return true; }
    std::optional<hid::HidAttributes> Attributes() override { return attributes_; }
    std::optional<hid::HidCaps> Capabilities() override { return caps_; }
    std::optional<std::u16string> SerialNumber() override { return serial_; }
    bool Write(std::span<const std::uint8_t>) override { return false; }
    hid::ReadResult Read(std::span<std::uint8_t>, std::chrono::milliseconds) override { return {}; }
    std::optional<std::size_t> Flush() override { return std::nullopt; }
    void CancelPendingRead() override {}
    hid::SessionClaim ClaimSession(const hid::SessionHolder&) override { return {}; }
    void ReleaseSession(hid::AnswersDue) override {}

private:
    hid::HidAttributes attributes_;
    hid::HidCaps caps_;
    std::u16string serial_;
};

// The simulated bus as a busy machine shows a pulled module: its handles die at once, but
// its interfaces stay listed, their facts readable, until the system catches up, which it
// tells with a notice of its own.
class LingeringHost final : public hid::HidHost {
public:
    explicit LingeringHost(sim::SimulatedHidHost& host) : host_(host) {}

    // From now until EndLinger, the module's interfaces stay listed as they are now.
    void Linger(const sim::SimulatedModule& module) {
        // Must run while the module is still plugged in: the facts are read through live query
        // handles, and the optionals are dereferenced without a check. After the unplug there
        // would be nothing left to copy.
        for (const auto& path : {module.JoystickPath(), module.SpecialModePath()}) {
            auto query = host_.Open(path, hid::OpenMode::Query);
            lingering_.push_back(
                {path, *query->Attributes(), *query->Capabilities(), *query->SerialNumber()});
        }
    }
    void EndLinger() {
        // The list is emptied before the notice goes out, so a listener that lists the bus from
        // within the callback already sees the module gone. The callback is empty until someone
        // has registered one.
        lingering_.clear();
        if (callback_) callback_();
    }

    std::vector<hid::InterfacePath> EnumerateInterfaces() override {
        auto paths = host_.EnumerateInterfaces();
        for (const auto& interface : lingering_) {
            // A module plugged back while it lingers may be listed by the bus itself again. Its
            // path must not then appear twice.
            if (std::find(paths.begin(), paths.end(), interface.path) == paths.end()) {
                paths.push_back(interface.path);
            }
        }
        return paths;
    }
    std::unique_ptr<hid::HidDevice> Open(const hid::InterfacePath& path,
                                         hid::OpenMode mode) override {
        auto device = host_.Open(path, mode);
        // A live device always wins over the remembered facts, so a module that came back is
        // reached for real. Opening for anything but a query gets the dead handle, as nothing can
        // be exchanged with a pulled module. Only a failed query goes on to the lingering list.
        if (device->IsValid() || mode != hid::OpenMode::Query) return device;
        for (const auto& interface : lingering_) {
            if (interface.path == path) {
                return std::make_unique<StaleFacts>(interface.attributes, interface.caps,
                                                    interface.serial);
            }
        }
        return device;
    }
    void SetDeviceChangeCallback(DeviceChangeCallback callback) override {
        // Copied before the original is moved on to the bus: EndLinger needs its own copy to raise
        // a notice that the bus knows nothing of.
        callback_ = callback;
        host_.SetDeviceChangeCallback(std::move(callback));
    }

private:
    // What Linger read from one interface while it was alive; Open builds a StaleFacts from it.
    struct Interface {
        hid::InterfacePath path;
        hid::HidAttributes attributes;
        hid::HidCaps caps;
        std::u16string serial;
    };
    sim::SimulatedHidHost& host_;
    std::vector<Interface> lingering_;
    DeviceChangeCallback callback_;
};

struct LingerCase {
    // Becomes the last part of the GoogleTest name, so it must be unique in the suite and hold
    // letters, digits or underscores only.
    const char* name;
    // When the module comes back, if it does.
    std::optional<Clock::Duration> plugAt;
    // The event names expected on standard output, in order, with the closing summary.
    std::vector<std::string> events;
};

class LingerTest : public TiltrixTest, public ::testing::WithParamInterface<LingerCase> {};

// A module pulled at 5 s stays listed until 6.5 s. Seen meanwhile, it is a module on its way
// out, not a new one: one unplug tells one removal and nothing else. A module that truly
// comes back meanwhile is programmed again.
TEST_P(LingerTest, AModuleStillListedAfterItsUnplugIsNotTakenForANewOne) {
    auto module = host.AddModule({.serial = u"TX1"});
    LingeringHost lingering(host);
    bool unplugged = false;
    bool plugged = false;
    bool caughtUp = false;
    keepRunning = [&] {
        // keepRunning is called many times, so each step has a flag that lets it happen once.
        if (!unplugged && clock.Now() >= seconds(5)) {
            // Linger comes before Unplug, both to read the facts while the handles live and to
            // leave no moment in which the module is missing from the listing.
            lingering.Linger(module);
            module.Unplug();
            unplugged = true;
        }
        // An empty plugAt means that the module never comes back.
        if (!plugged && GetParam().plugAt && clock.Now() >= *GetParam().plugAt) {
            module.Plug();
            plugged = true;
        }
        if (!caughtUp && clock.Now() >= milliseconds(6500)) {
            lingering.EndLinger();
            caughtUp = true;
        }
        // Runs well past the catch-up at 6.5 s, so that a false "added" caused by the late notice
        // would still show up in the events.
        return clock.Now() < seconds(15);
    };
    CliContext context(lingering, clock, out, err);
    context.keepRunning = keepRunning;
    EXPECT_EQ(RunTiltrix({"program", WriteConfig("p.cfg", kProject), "--watch", "--json"}, context),
              0)
        << err.str();
    std::vector<std::string> events;
    for (const auto& line : OutLines()) events.push_back(EventOf(line));
    EXPECT_EQ(events, GetParam().events) << out.str();
    // Counts what reached the module, not what was printed: 11 cells for one run, 22 when it came
    // back and was programmed again.
    EXPECT_EQ(CellsSent(host, module), GetParam().plugAt ? 22u : 11u);
    EXPECT_EQ(err.str(), "");
}

// The second case plugs the module back at 5.6 s, which is 0.6 s after the unplug and 0.9 s before
// the stale listing ends. The listing alone therefore never shows the module missing.
INSTANTIATE_TEST_SUITE_P(Cases, LingerTest,
                         ::testing::Values(LingerCase{"PulledForGood",
                                                      std::nullopt,
                                                      {"added", "started", "result", "removed",
                                                       "summary"}},
                                           LingerCase{"BackWhileStillListed",
                                                      milliseconds(5600),
                                                      {"added", "started", "result", "removed",
                                                       "added", "started", "result", "summary"}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Times on the test clock. They may be equal, which makes the module go and come back within one
// call of keepRunning.
struct ReseatCase {
    const char* name;
    Clock::Duration unplugAt;
    Clock::Duration plugAt;
};

class ReseatTest : public TiltrixTest, public ::testing::WithParamInterface<ReseatCase> {};

// However short the reseat, the module is programmed again; however long, its removal is
// told when it happens, not when it is back.
TEST_P(ReseatTest, ProgramsTheModuleAgainAndTellsItsRemoval) {
    auto module = host.AddModule({.serial = u"TX1"});
    const auto [name, unplugAt, plugAt] = GetParam();
    bool unplugged = false;
    bool plugged = false;
    std::size_t linesAtPlug = 0;
    keepRunning = [&] {
        // Two separate ifs in this order, not an else: with both times at 5 s, the unplug and the
        // plug must happen in the same call, the unplug first.
        if (!unplugged && clock.Now() >= unplugAt) {
            module.Unplug();
            unplugged = true;
        }
        if (!plugged && clock.Now() >= plugAt) {
            // Taken before the plug, so it counts only what was told while the module was away.
            linesAtPlug = OutLines().size();
            module.Plug();
            plugged = true;
        }
        return clock.Now() < seconds(15);
    };
    ASSERT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--watch", "--json"}), 0)
        << err.str();
    std::vector<std::string> events;
    for (const auto& line : OutLines()) events.push_back(EventOf(line));
    EXPECT_EQ(events, (std::vector<std::string>{"added", "started", "result", "removed", "added",
                                                "started", "result", "summary"}));
    EXPECT_EQ(CellsSent(host, module), 22u) << "the project went in twice";
    // The four lines are added, started, result and removed. When both times are equal, the count
    // is taken right after the unplug in the same call, before the watch had a chance to tell
    // anything, so it is not checked.
    if (plugAt > unplugAt) {
        EXPECT_EQ(linesAtPlug, 4u) << "the removal was told while it lasted";
    }
    EXPECT_EQ(OutLines()[3], R"({"schema":1,"event":"removed","serial":"TX1"})");
}

// The last plug is at 9 s, which leaves 6 s for the second run before the watch ends at 15 s.
INSTANTIATE_TEST_SUITE_P(Cases, ReseatTest,
                         ::testing::Values(ReseatCase{"AtOnce", seconds(5), seconds(5)},
                                           ReseatCase{"HalfASecond", seconds(5),
                                                      milliseconds(5500)},
                                           ReseatCase{"FourSeconds", seconds(5), seconds(9)}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TiltrixTest, WatchLeavesAttachedModulesAloneWhenAnotherComes) {
    auto first = host.AddModule({.serial = u"TX1"});
    std::optional<sim::SimulatedModule> second;
    keepRunning = [&] {
        // The optional serves as the flag too: once filled, no further module is added. At 5 s the
        // first run is long over, so a second run on TX1 could come only from the change on the
        // bus.
        if (!second && clock.Now() >= seconds(5)) second = host.AddModule({.serial = u"TX2"});
        return clock.Now() < seconds(10);
    };
    ASSERT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--watch"}), 0);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: TX1   C: Ok", "SN: TX2   C: Ok",
                                                    "Count: 2   Failed: 0"}));
    // Still 11 cells: TX1 was not written again when TX2 came.
    EXPECT_EQ(CellsSent(host, first), 11u);
}

TEST_F(TiltrixTest, WatchTellsAModulePulledInTheMiddleOfItsRun) {
    auto module = host.AddModule({.serial = u"TX1"});
    std::once_flag pull;
    clock.SetSleepObserver([&] {
        // The count can stay at 3 over several pauses, and the observer runs on whichever thread
        // sleeps, so call_once makes the pull happen once.
        if (CellsSent(host, module) == 3) std::call_once(pull, [&] { module.Unplug(); });
    });
    keepRunning = [&] { return clock.Now() < seconds(10); };
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--watch"}), kExitIoError)
        << "a module gone in the middle did not answer";
    // The observer refers to locals of this test, while the clock belongs to the fixture and
    // outlives them.
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: TX1   C: Fail", "SN: TX1   removed",
                                                    "Count: 1   Failed: 1"}));
}

TEST_F(TiltrixTest, AModuleNotReadyWhenPluggedIsOpenedAtALaterTry) {
    auto late = host.AddModule({.serial = u"LATE"});
    auto never = host.AddModule({.serial = u"NEVER"});
    late.SetRefuseOpen(true);
    never.SetRefuseOpen(true);
    int pauses = 0;
    clock.SetSleepObserver([&] {
        // Only the very first pause lifts the refusal, so LATE fails its first try and opens at a
        // later one. The counter runs on into the second command, where NEVER keeps refusing.
        if (++pauses == 1) late.SetRefuseOpen(false);
    });
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "LATE"}), 0) << err.str();
    EXPECT_EQ(OutLines().front(), "SN: LATE   C: Ok");

    // Forgets the pauses of the LATE run, so that the two counted below belong to NEVER alone.
    clock.ClearWaits();
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "NEVER"}), kExitIoError);
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(err.str(), "tiltrix: module NEVER cannot be opened for reading and writing\n");
    EXPECT_EQ(clock.Waits().size(), 2u) << "three tries, a pause between them";
}

TEST_F(TiltrixTest, WatchStopsAfterCountModules) {
    std::vector<sim::SimulatedModule> modules;
    for (const char16_t* serial : {u"A1", u"B2", u"C3"}) {
        modules.push_back(host.AddModule({.serial = serial}));
    }
    // Never interrupted: the count alone ends the watch.
    ASSERT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--watch", "--count", "2"}), 0);
    EXPECT_EQ(OutLines().size(), 3u);
    EXPECT_EQ(OutLines().back(), "Count: 2   Failed: 0");
    // Which two of the three modules get programmed is not fixed, so only the sum is checked: 2
    // times 11 cells.
    EXPECT_EQ(
        CellsSent(host, modules[0]) + CellsSent(host, modules[1]) + CellsSent(host, modules[2]),
        22u);
}

// Two modules' runs kept in step: each worker's pause waits for the other's, so both have
// written the same cells whenever the test presses Ctrl+C.
class InterruptTest : public TiltrixTest {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        for (const char16_t* serial : {u"A1", u"B2"}) {
            modules.push_back(host.AddModule({.serial = serial}));
            // The last cell of the project gets a known value beforehand, so that a test can tell
            // whether a run got as far as writing it.
            modules.back().SetEepromCell(0x35, kUnwritten);
        }
        project = WriteConfig("p.cfg", kProject);
    }
    void TearDown() override {
        // The observer uses this object's mutex and counters, so it is taken off the clock before
        // anything is torn down.
        clock.SetSleepObserver(nullptr);
        TiltrixTest::TearDown();
    }

    // Ctrl+C after each module's first cell, and `more` times after each one's fourth.
    void InterruptDuringTheWrites(int more) {
        // A meeting point for two threads. The first to pause waits; the second closes the round,
        // sets the interrupts while both are held, and wakes the first. Round 1 sets interrupts to
        // 1, round 4 adds `more` and ends the stepping. Threads are not told apart on arrival, so
        // this relies on only the two workers pausing until then.
        clock.SetSleepObserver([this, more] {
            std::unique_lock lock(mutex);
            // After the fourth round the runs go on freely. They may end at different pauses from
            // here, and a run waiting for a partner that has finished would stall.
            if (inStep == 0) return;
            const int pause = ++pauses[std::this_thread::get_id()];
            if (++waiting < 2) {
                // Remembered so that the wait ends only when this very round is closed; a spurious
                // wakeup finds rounds unchanged and waits on. The wait releases the mutex, which
                // lets the other worker in, and its bound is real time, not the test clock.
                const int round = rounds;
                // Only a run that pauses where the other does not could wait here; the bound
                // turns that into a failure rather than a hang.
                ASSERT_TRUE(stepped.wait_for(lock, std::chrono::seconds(10), [&] {
                    return rounds != round;
                })) << "the runs fell out of step";
                return;
            }
            waiting = 0;
            ++rounds;
            // The pause number is that of the worker that arrived last. It stands for both, as
            // each of them pauses once per round.
            if (pause == 1) interrupts = 1;
            if (pause == 4) interrupts += more;
            if (pause == 4) inStep = 0;
            stepped.notify_all();
        });
    }

    static constexpr std::uint8_t kUnwritten = 0x5A;
    std::vector<sim::SimulatedModule> modules;
    std::string project;
    // Guards the four counters below, which both workers change from inside the observer.
    std::mutex mutex;
    std::condition_variable stepped;
    std::map<std::thread::id, int> pauses;
    int waiting = 0;
    // Only ever grows. Waiting on it, rather than on waiting going back to 0, stays right even if
    // the other worker has already begun the next round.
    int rounds = 0;
    // Used as a flag: 1 while pauses are paired, 0 once the runs are let go.
    int inStep = 1;
};

TEST_F(InterruptTest, FirstCtrlCFinishesTheRunsUnderWayAndEndsTheWatch) {
    InterruptDuringTheWrites(0);
    EXPECT_EQ(Run({"program", project, "--watch"}), 0);
    EXPECT_EQ(err.str(),
              "tiltrix: interrupted: finishing the 2 runs under way; Ctrl+C again aborts them and "
              "leaves their modules partly written\n");
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 3u);
    // The two workers may finish in either order, so the results are compared as a set. The
    // summary is always last and is left out of it.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end() - 1),
              (std::set<std::string>{"SN: A1   C: Ok", "SN: B2   C: Ok"}));
    // Holding the project's last byte instead of kUnwritten proves that the run went to its end
    // after the interrupt.
    for (const auto& module : modules) EXPECT_EQ(module.EepromCell(0x35), kProject[10]);
    EXPECT_EQ(answeredInterrupts, (std::vector<int>{2, 1}))
        << "a third Ctrl+C would end the program; after the command, a second";
}

TEST_F(InterruptTest, SecondCtrlCAbortsTheRunsAndNamesTheModulesLeftPartlyWritten) {
    InterruptDuringTheWrites(1);
    EXPECT_EQ(Run({"program", project, "--all"}), 130);
    const auto lines = OutLines();
    // Stops the test here on a wrong count, as the checks below index the lines up to the fourth.
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.begin() + 2),
              (std::set<std::string>{"SN: A1   C: Aborted", "SN: B2   C: Aborted"}));
    // The text summary counts aborted runs as failed; the JSON summary counts them apart.
    EXPECT_EQ(lines[2], "Count: 2   Failed: 2");
    EXPECT_TRUE(lines[3] == "Partly written: A1, B2" || lines[3] == "Partly written: B2, A1")
        << lines[3];
    EXPECT_NE(err.str().find("tiltrix: aborted; left partly written: "), std::string::npos)
        << err.str();
    for (const auto& module : modules) {
        const auto cells = CellsSent(host, module);
        // The second interrupt comes at the fourth pause, so at least four cells are out. A run
        // may send a little more before it notices, but it must stop short of all eleven.
        EXPECT_GE(cells, 4u);
        EXPECT_LT(cells, 11u);
        EXPECT_EQ(module.EepromCell(0x2B), kProject[0]);
        EXPECT_EQ(module.EepromCell(0x35), kUnwritten) << "the last cell was never written";
        // Writing is off again: nothing stray reaches the EEPROM afterwards.
        const auto sent = host.Wire(sim::WireDirection::Out);
        // Searched from the end, this finds the last report sent to this module, whatever went to
        // the other one afterwards.
        const auto last = std::find_if(sent.rbegin(), sent.rend(), [&](const auto& r) {
            return r.path == module.SpecialModePath();
        });
        ASSERT_NE(last, sent.rend());
        EXPECT_EQ(last->bytes[2], 0x0A);
        EXPECT_EQ(last->bytes[3], 0x00);
    }
}

TEST_F(InterruptTest, AbortedRunsSayItUnderJson) {
    InterruptDuringTheWrites(1);
    EXPECT_EQ(Run({"program", project, "--all", "--json"}), 130);
    const std::string text = out.str();
    for (const char* serial : {"A1", "B2"}) {
        // The text looked for stops at "aborted after " because how far each run got is not fixed.
        EXPECT_NE(text.find(std::string(R"({"schema":1,"event":"result","serial":")") + serial +
                            R"(","outcome":"aborted","partlyWritten":true,"message":"module )" +
                            serial + ": aborted after "),
                  std::string::npos)
            << text;
    }
    // Here the two runs count as aborted with failed at 0, where the text summary says Failed: 2.
    EXPECT_NE(text.find(R"("event":"summary","count":2,"ok":0,"failed":0,"busy":0,"aborted":2,)"
                        R"("unrecorded":0})"),
              std::string::npos)
        << text;
    // The modules left partly written are told by partlyWritten in each result, so the plain text
    // line must not appear among the objects.
    EXPECT_EQ(text.find("Partly written"), std::string::npos) << "every line is JSON";
}

}  // namespace
}  // namespace tiltrix::cli
