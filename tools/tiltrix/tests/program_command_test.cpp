/*
 * Drives the program command inside the test process against simulated modules and compares what
 * it prints, its exit status, the recorded wire and the EEPROM cells it leaves behind. A test
 * first attaches modules to the fixture's host, then makes some of them silent, stuck, unplugged
 * or held by another session, and only then calls Run. Time comes from the fixture's clock, whose
 * sleep observer lets a test step in during a run. Modules programmed together have a worker
 * thread each, so their lines may come in either order and are compared as sets, with the summary
 * last. Further tests cover the results file with its lock and unfinished lines, the time format,
 * and config files that would be misread.
 */
#include <mutex>
#include <set>
#include <system_error>

#include "platform/files/appending_file.h"
#include "platform/files/file_ops.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/program_report.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using std::chrono::milliseconds;

// The wire holds the records of all modules mixed together. Keeping one path and the Out
// direction, in recorded order, lets a test index the result as the exact sequence one module was
// sent, whatever other workers did meanwhile.
std::vector<sim::WireRecord> OutOn(const std::vector<sim::WireRecord>& wire,
                                   const hid::InterfacePath& path) {
    std::vector<sim::WireRecord> records;
    for (const auto& record : wire) {
        if (record.path == path && record.direction == sim::WireDirection::Out) {
            records.push_back(record);
        }
    }
    return records;
}

// Two modules are attached although one is enough: with neither a serial nor --all only the first
// may be programmed, and the second must see no Out record at all.
TEST_F(TiltrixTest, ProgramRunsTheProductionSequenceOnTheFirstModule) {
    auto first = host.AddModule({.serial = u"TX0042"});
    auto second = host.AddModule({.serial = u"TX0043"});
    const std::string project = WriteConfig("project.cfg", kProject);
    ASSERT_EQ(Run({"program", project}), 0) << err.str();

    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: TX0042   C: Ok", "Count: 1   Failed: 0"}));
    const auto sent = OutOn(host.Wire(), first.SpecialModePath());
    // One opening record, eleven cell writes and two closing records make the 14; the other 11
    // follow after the long pause, one for each programmed byte.
    ASSERT_EQ(sent.size(), 14u + 11u);
    EXPECT_EQ(sent[0].bytes[3], 0x10);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(sent[i + 1].bytes[2], 0x2B + i);
        // Exact equality works because the times come from the test clock. The first cell (i = 0)
        // goes out at the same time as the opening record and the last (i = 10) 500 ms later, so
        // the pauses lie between cells and not before the first.
        EXPECT_EQ(sent[i + 1].time - sent[0].time, milliseconds(50) * i);
        EXPECT_EQ(first.EepromCell(static_cast<std::uint8_t>(0x2B + i)), kProject[i]);
    }
    EXPECT_EQ(sent[12].bytes[3], 0x00);
    EXPECT_EQ(sent[13].bytes[3], 0x02);
    EXPECT_EQ(sent[14].time - sent[13].time, milliseconds(1000));
    // 0x8B is 0x80 plus register 0x0B, the register that belongs to cell 0x2B: cells lie 0x20
    // above their registers. The check therefore begins at the first byte programmed.
    EXPECT_EQ(sent[14].bytes[2], 0x8B);
    EXPECT_TRUE(OutOn(host.Wire(), second.SpecialModePath()).empty());
}

TEST_F(TiltrixTest, ProgramAllRunsEveryModuleOnItsOwnHandlesAndCountsTheFailures) {
    std::vector<sim::SimulatedModule> modules;
    for (const char16_t* serial : {u"A1", u"B2", u"C3", u"D4"}) {
        modules.push_back(host.AddModule({.serial = serial}));
    }
    modules[2].SetAnswerMode(sim::AnswerMode::NoAnswer);
    // B2 is pulled at the first pause of any worker: its run fails at its next write. The
    // other workers wait at their pause until the pull is done, or B2's could finish first.
    std::once_flag pull;
    // call_once also holds back the workers that arrive during the pull, which is what makes them
    // wait; a plain flag would let them pass while Unplug is still running.
    clock.SetSleepObserver([&] { std::call_once(pull, [&] { modules[1].Unplug(); }); });
    const std::string project = WriteConfig("project.cfg", kProject);
    // Both failed modules stopped answering: 74, as for a command on one module.
    EXPECT_EQ(Run({"program", project, "--all"}), 74);
    // The observer refers to pull and modules, which are locals of this test, so it is taken off
    // the fixture's clock before they go.
    clock.SetSleepObserver(nullptr);

    const auto lines = OutLines();
    // The size is asserted first because a set hides duplicates: four lines that equal a set of
    // four different ones mean that each module was told exactly once.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end() - 1),
              (std::set<std::string>{"SN: A1   C: Ok", "SN: B2   C: Fail", "SN: C3   C: Fail",
                                     "SN: D4   C: Ok"}));
    EXPECT_EQ(lines.back(), "Count: 4   Failed: 2");
    EXPECT_NE(err.str().find("C3 does not answer"), std::string::npos) << err.str();
    for (std::size_t i : {0u, 3u}) {
        // Each good module got the whole sequence, in order, on its own interface.
        const auto sent = OutOn(host.Wire(), modules[i].SpecialModePath());
        ASSERT_EQ(sent.size(), 25u);
        for (std::size_t k = 0; k < 11; ++k) EXPECT_EQ(sent[k + 1].bytes[2], 0x2B + k);
        // 0x35 is the last cell, 0x2B + 10, so finding the last project byte there shows that the
        // writes ran to their end.
        EXPECT_EQ(modules[i].EepromCell(0x35), kProject[10]);
    }
    EXPECT_EQ(host.OpenHandleCount(), 0u) << "every worker closed its handles";
}

// The system has no thread for one module's worker: that module is told as failed and sent
// nothing, and the workers already going finish their modules instead of being cut off.
TEST_F(TiltrixTest, AModuleWhoseWorkerCannotStartIsReportedFailedAndTheOthersFinish) {
    std::vector<sim::SimulatedModule> modules;
    for (const char16_t* serial : {u"A1", u"B2", u"C3"}) {
        modules.push_back(host.AddModule({.serial = serial}));
    }
    int starts = 0;
    // Stands in for the creation of worker threads. The second start, which falls to B2, throws
    // what std::thread throws when the system has no thread to give; the other starts return real
    // threads, so A1 and C3 still run side by side.
    startThread = [&](std::function<void()> work) {
        if (++starts == 2) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        return std::thread(std::move(work));
    };
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--all"}), 74);
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end() - 1),
              (std::set<std::string>{"SN: A1   C: Ok", "SN: B2   C: Fail", "SN: C3   C: Ok"}));
    EXPECT_EQ(lines.back(), "Count: 3   Failed: 1");
    // The whole text is compared, so the failed start may be told only once and the other two
    // modules may add nothing.
    EXPECT_EQ(err.str(),
              "tiltrix: module B2 was not programmed: no worker could be started (Resource "
              "temporarily unavailable)\n");
    EXPECT_TRUE(OutOn(host.Wire(), modules[1].SpecialModePath()).empty());
    EXPECT_EQ(modules[0].EepromCell(0x35), kProject[10]);
    EXPECT_EQ(modules[2].EepromCell(0x35), kProject[10]);
}

// Status 1 stands for a module that answers with a wrong value, unlike the 74 for one that does
// not answer. The stuck cell 0x2E is the fourth one programmed, so the writes go through and only
// the check afterwards can notice it.
TEST_F(TiltrixTest, ProgramFailsWithOneWhenAModuleAnswersButDoesNotCheckOut) {
    auto module = host.AddModule({.serial = u"TX1"});
    // The cell keeps its old value, which the reset brings into the register.
    module.SetEepromCell(0x2E, 0x33);
    module.SetRegisterStuck(0x2E, true);
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject)}), 1);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: TX1   C: Fail", "Count: 1   Failed: 1"}));
}

TEST_F(TiltrixTest, ProgramWithoutAModuleSaysSo) {
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject)}), 69);
    EXPECT_EQ(err.str(), "tiltrix: no module is attached\n");
}

TEST_F(TiltrixTest, WatchProgramsEachModuleOnceAsItComes) {
    host.AddModule({.serial = u"EARLY"});
    int scans = 0;
    // Serves as both the end condition and the script of the watch. The first two calls leave
    // EARLY alone on the host, the third attaches LATE, and the fifth returns false and ends the
    // watch. EARLY stays attached throughout, so a watch that forgot whom it had programmed would
    // print its line again.
    keepRunning = [&] {
        ++scans;
        if (scans == 3) host.AddModule({.serial = u"LATE"});
        return scans <= 4;
    };
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--watch"}), 0);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: EARLY   C: Ok", "SN: LATE   C: Ok",
                                                    "Count: 2   Failed: 0"}));
}

TEST_F(TiltrixTest, ProgramTakesTheModulesNamedAndOnlyThose) {
    auto a = host.AddModule({.serial = u"A1"});
    auto b = host.AddModule({.serial = u"B2"});
    auto c = host.AddModule({.serial = u"C3"});
    const std::string project = WriteConfig("p.cfg", kProject);
    // The serials are given in another order than the modules were attached, so the choice has to
    // go by name and not by position.
    ASSERT_EQ(Run({"program", project, "C3", "A1"}), 0) << err.str();
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end() - 1),
              (std::set<std::string>{"SN: A1   C: Ok", "SN: C3   C: Ok"}));
    EXPECT_EQ(a.EepromCell(0x35), kProject[10]);
    EXPECT_EQ(c.EepromCell(0x35), kProject[10]);
    EXPECT_TRUE(OutOn(host.Wire(), b.SpecialModePath()).empty());

    // One missing module and none is touched: the line learns before anything is written.
    host.ClearWire();
    EXPECT_EQ(Run({"program", project, "A1", "NOPE"}), 69);
    EXPECT_EQ(err.str(), "tiltrix: no module with the serial 'NOPE' is attached\n");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(out.str().empty());
}

// Splits the JSON lines a program run printed into their "event" members, checking that
// each is one object of the current schema.
std::vector<std::string> Events(const std::vector<std::string>& lines) {
    std::vector<std::string> events;
    for (const auto& line : lines) {
        EXPECT_EQ(line.rfind("{\"schema\":1,\"event\":\"", 0), 0u) << line;
        EXPECT_EQ(line.back(), '}') << line;
        // The 9 is the length of "event":" with its quotes and colon. In
        // {"schema":1,"event":"result", the member starts at 12, so the value starts at 21 and the
        // next quote at 27 ends it, which gives "result".
        const auto start = line.find("\"event\":\"") + 9;
        events.push_back(line.substr(start, line.find('"', start) - start));
    }
    return events;
}

// Three modules end in three different ways in one run: ok, fail and busy. The numbers in JSON are
// decimal, so register 0x10 reading 0x33 appears as address 16 and value 51, while the message
// keeps the hexadecimal form.
TEST_F(TiltrixTest, ProgramJsonTellsEachRunWithItsOutcomeAndTheFirstRegisterThatDiffers) {
    auto good = host.AddModule({.serial = u"GOOD"});
    auto stuck = host.AddModule({.serial = u"STUCK"});
    // Cells 0x30 and 0x31 keep what they held: register 0x10 reads back 0x33.
    stuck.SetEepromCell(0x30, 0x33);
    stuck.SetRegisterStuck(0x30, true);
    stuck.SetRegisterStuck(0x31, true);
    auto busy = host.AddModule({.serial = u"BUSY"});
    // This second handle stays in scope with its session held while the command runs, and
    // --wait-busy 0 gives up on the module without waiting for it.
    auto other = host.Open(busy.SpecialModePath(), hid::OpenMode::ReadWrite);
    ASSERT_EQ(other->ClaimSession({"calibration", 4711}).status, hid::SessionStatus::Held);

    EXPECT_EQ(
        Run({"program", WriteConfig("p.cfg", kProject), "--all", "--json", "--wait-busy", "0"}),
        75);
    const auto lines = OutLines();
    const auto events = Events(lines);
    // Three started, three result and one summary: a busy module is told as started too, although
    // it is never programmed.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "started"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "result"), 3);
    EXPECT_EQ(events.back(), "summary");
    // Whole lines are looked up, so the order of the workers does not matter, yet one extra or
    // missing member in a line fails the test. STUCK has two stuck cells, but only the first,
    // register 0x10, may be named.
    const std::set<std::string> results(lines.begin(), lines.end());
    for (
        const char* expected : {
            R"json({"schema":1,"event":"result","serial":"GOOD","outcome":"ok"})json",
            R"json({"schema":1,"event":"result","serial":"STUCK","outcome":"fail",)json"
            R"json("mismatch":{"address":16,"value":51,"expected":16},)json"
            R"json("message":"module STUCK: register 0x10 reads 0x33 where 0x10 was programmed"})json",
            R"json({"schema":1,"event":"result","serial":"BUSY","outcome":"busy",)json"
            R"json("message":"Module BUSY is in use by calibration (process 4711)"})json",
        }) {
        EXPECT_TRUE(results.contains(expected)) << expected << "\nin\n" << out.str();
    }
    EXPECT_EQ(lines.back(),
              R"({"schema":1,"event":"summary","count":3,"ok":1,"failed":1,"busy":1,"aborted":0,)"
              R"("unrecorded":0})");
    EXPECT_EQ(good.EepromCell(0x2B), kProject[0]);
}

// Standard output that calls back at every flush, as each told line ends in one.
class FlushWatchingBuffer final : public std::stringbuf {
public:
    explicit FlushWatchingBuffer(std::function<void(const std::string&)> onFlush)
        : onFlush_(std::move(onFlush)) {}

protected:
    // Hands over the whole text told so far and not just the part since the last flush, so the
    // callback can count results from the start. Returning 0 reports success; -1 would set badbit
    // on the stream and look like a failed output.
    int sync() override {
        onFlush_(str());
        return 0;
    }

private:
    std::function<void(const std::string&)> onFlush_;
};

TEST_F(TiltrixTest, ResultsFileGetsEachLineBeforeItsModuleIsToldAndKeepsEarlierRuns) {
    for (const char16_t* serial : {u"A1", u"B2", u"C3"}) host.AddModule({.serial = serial});
    const std::string project = WriteConfig("p.cfg", kProject);
    const std::string results = PathOf("results.jsonl");
    { std::ofstream(results) << "an earlier shift\n"; }
    std::vector<std::string> lag;
    FlushWatchingBuffer watching([&](const std::string& told) {
        std::ifstream in(results);
        const std::string recorded{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        // The file may be ahead of the output but never behind it. If two results have been told
        // while the file holds one, a crash at that moment would lose a result the operator has
        // already seen, so the told text is kept as evidence.
        if (CountOf(recorded, "\"event\":\"result\"") < CountOf(told, "\"event\":\"result\"")) {
            lag.push_back(told);
        }
    });
    std::ostream watchedOut(&watching);
    // Run writes to the fixture's own out, so this test builds its context itself to put the
    // watching stream in its place. The fixed host name makes the "host" member predictable.
    CliContext context(host, clock, watchedOut, err);
    context.hostName = [] { return std::string("station-7"); };
    ASSERT_EQ(RunTiltrix({"program", project, "--all", "--json", "--results", results}, context), 0)
        << err.str();
    // lag[0] is evaluated only when the expectation fails, and then lag has at least one element.
    EXPECT_TRUE(lag.empty()) << "a result was told before its line was recorded:\n" << lag[0];

    std::ifstream in(results);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One line from the earlier shift and one for each of the three modules; "started" and
    // "summary" events do not go into the file.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "an earlier shift");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_EQ(line.rfind(R"({"schema":1,"event":"result","serial":")", 0), 0u) << line;
        // The seconds are left open because they depend on how far the test clock has moved when a
        // module finishes.
        EXPECT_NE(line.find(R"("outcome":"ok","time":"2024-10-04T00:00:)"), std::string::npos)
            << line;
        // JsonString escapes the path just as the command has to, which matters where paths
        // contain backslashes.
        EXPECT_NE(line.find(R"(Z","host":"station-7","file":)" + JsonString(project)),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(R"("registers":[{"address":11,"value":5},{"address":12,"value":10},)"),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(R"({"address":21,"value":128}]})"), std::string::npos) << line;
    }
}

// kept is the leading part of before that must survive, up to and including its last newline. It
// is empty when the file holds nothing but the unfinished line.
struct UnfinishedLineCase {
    const char* name;
    std::string before;
    std::string kept;
};

class UnfinishedLineTest : public TiltrixTest,
                           public ::testing::WithParamInterface<UnfinishedLineCase> {};

// A run cut off by a crash, a full disk or a size limit left half a line at the end: the
// next run takes it off before it appends, and says so, so that every line reads as JSON.
TEST_P(UnfinishedLineTest, IsCutOffBeforeTheNextLine) {
    host.AddModule({.serial = u"A1"});
    // The file is written in binary, so that no newline is translated and the byte count in the
    // message equals the difference of the two lengths.
    const std::string results = PathOf("results.jsonl");
    { std::ofstream(results, std::ios::binary) << GetParam().before; }
    ASSERT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--results", results}), 0)
        << err.str();
    const std::string text = FileText(results);
    ASSERT_EQ(text.substr(0, GetParam().kept.size()), GetParam().kept);
    // Only what follows the kept part is split: exactly one whole line must be there, so neither a
    // remnant of the cut line nor a blank line may come before it.
    const auto lines = Lines(text.substr(GetParam().kept.size()));
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].rfind(R"({"schema":1,"event":"result","serial":"A1","outcome":"ok",)", 0),
              0u)
        << text;
    EXPECT_EQ(text.back(), '\n');
    // For AfterWholeLines the removed part is {"schema":1,"ev, so the message says 15 bytes; for
    // Long it says 10000.
    EXPECT_EQ(err.str(), "tiltrix: " + results + ": an unfinished line at its end (" +
                             std::to_string(GetParam().before.size() - GetParam().kept.size()) +
                             " bytes, left by a run that was cut off) was removed\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnfinishedLineTest,
    ::testing::Values(UnfinishedLineCase{"AfterWholeLines",
                                         "{\"earlier\":1}\n{\"earlier\":2}\n{\"schema\":1,\"ev",
                                         "{\"earlier\":1}\n{\"earlier\":2}\n"},
                      UnfinishedLineCase{"Alone",
                                         "{\"schema\":1,\"event\":\"result\",\"serial\":\"X", ""},
                      // Longer than one look back from the end.
                      UnfinishedLineCase{"Long", "{\"earlier\":1}\n" + std::string(10000, 'x'),
                                         "{\"earlier\":1}\n"}),
    [](const auto& named) { return std::string(named.param.name); });

// Another tiltrix appending to the same file holds its lock for one line: it is waited for,
// a while at most, and a lock kept longer leaves the module unrecorded rather than waiting
// without end.
TEST_F(TiltrixTest, AResultsFileLockedByAnotherProgramIsWaitedForAWhileAtMost) {
    host.AddModule({.serial = u"A1"});
    const std::string project = WriteConfig("p.cfg", kProject);
    const std::string results = PathOf("results.jsonl");
    { std::ofstream(results) << "{\"earlier\":1}\n"; }
    // The test plays the other program through a descriptor of its own, so the lock has to hold
    // between two opens of the file within one process.
    const int other = files::OpenAppendingFile(results).descriptor;
    ASSERT_GE(other, 0);
    ASSERT_EQ(files::TryLockFile(other), files::LockAttempt::Taken);

    // Let go after three seconds: the line goes on.
    const Clock::Duration start = clock.Now();
    // The command's own sleeps are the only chance to let go, because Run does not return before
    // the line is written. The three seconds count from before the run, so the pauses of the
    // programming sequence use up part of them before the wait for the lock begins.
    clock.SetSleepObserver([&] {
        if (clock.Now() - start >= std::chrono::seconds(3)) files::UnlockFile(other);
    });
    EXPECT_EQ(Run({"program", project, "--results", results}), 0) << err.str();
    // Needed for the second half as well: more than three seconds have passed since start, so an
    // observer left in place would give the lock away at the first sleep.
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(Lines(FileText(results)).size(), 2u);

    // Kept: after a while the module is told as unrecorded.
    ASSERT_EQ(files::TryLockFile(other), files::LockAttempt::Taken);
    EXPECT_EQ(Run({"program", project, "--results", results}), kExitIoError);
    files::CloseFile(other);
    EXPECT_EQ(OutLines().front(), "SN: A1   C: Unrecorded");
    EXPECT_NE(err.str().find("the result cannot be recorded (another program keeps the file "
                             "locked)"),
              std::string::npos)
        << err.str();
    // Still the earlier line and the first run's line: the run that gave up added nothing, not
    // even part of a line.
    EXPECT_EQ(Lines(FileText(results)).size(), 2u);
}

TEST(IsoUtcTimeTest, IsUtcWithMilliseconds) {
    using namespace std::chrono;
    // Day 20000 after the epoch is 2024-10-04, and 3,723,045 ms are 1 h, 2 min, 3 s and 45 ms. The
    // 45 must come out as .045, padded to three digits.
    EXPECT_EQ(IsoUtcTime(system_clock::time_point(hours(24 * 20000) + milliseconds(3'723'045))),
              "2024-10-04T01:02:03.045Z");
    EXPECT_EQ(IsoUtcTime(system_clock::time_point(seconds(0))), "1970-01-01T00:00:00.000Z");
}

struct MisreadCase {
    const char* name;
    std::u16string secondLine;
    std::uint8_t lenientValue;
    std::string refusalPart;
};

class MisreadFileTest : public TiltrixTest, public ::testing::WithParamInterface<MisreadCase> {};

// What the windows would misread is refused by program and write alike; --lenient programs
// what Flashline would, and its check cannot see the difference.
TEST_P(MisreadFileTest, IsRefusedUnlessLenient) {
    auto module = host.AddModule({.serial = u"TX1"});
    std::u16string text = u"05\r\n" + GetParam().secondLine + u"\r\n";
    for (const char16_t* line : {u"00", u"80", u"00", u"10", u"4A", u"00", u"00", u"EC", u"80"}) {
        text += std::u16string(line) + u"\r\n";
    }
    const std::string file = WriteText("misread.cfg", text);
    for (const auto& command : {std::vector<std::string>{"program", file},
                                std::vector<std::string>{"write", "TX1", file}}) {
        EXPECT_EQ(Run(command), 74) << command[0];
        EXPECT_EQ(err.str(), "tiltrix: " + file + ": line 2: " + GetParam().refusalPart + "\n");
        // Both commands have to read the file before they send anything, or a refused file could
        // leave a module half programmed.
        EXPECT_TRUE(Sent().empty()) << command[0];
    }
    EXPECT_EQ(Run({"program", file, "--lenient"}), 0) << err.str();
    EXPECT_EQ(OutLines().front(), "SN: TX1   C: Ok");
    EXPECT_EQ(module.EepromCell(0x2C), GetParam().lenientValue);
}

// In each case a character that cannot be read counts as 0 in its own place: "0a" becomes 00
// instead of 0A, and a lone "7" is taken as the high digit and becomes 70, not 07.
INSTANTIATE_TEST_SUITE_P(
    Cases, MisreadFileTest,
    ::testing::Values(
        MisreadCase{"LowerCase", u"0a", 0x00,
                    "\"0a\" would be read as 00: lower-case 'a' counts as 0; write it 'A'"},
        MisreadCase{"NoDigit", u"GG", 0x00,
                    "\"GG\" would be read as 00: 'G' is no hexadecimal digit and counts as 0"},
        MisreadCase{"OneDigit", u"7", 0x70, "\"7\" would be read as 70: it has one digit only"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace tiltrix::cli
