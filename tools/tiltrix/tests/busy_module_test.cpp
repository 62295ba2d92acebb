// tiltrix and a module that another program drives: it waits its while, says who has the
// module, sends it nothing and ends with status 75; and while tiltrix drives a module,
// nobody else gets it.
#include <filesystem>

#include "modulelink/session_claim.h"
#include "platform/hid/process_id.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using std::chrono::milliseconds;

// Name and process number appear again in kInUseLine, so a change here needs the same change
// there.
const hid::SessionHolder kCalibration{"calibration", 4711};
constexpr char kInUseLine[] = "tiltrix: Module TX2 is in use by calibration (process 4711)\n";

// Every test starts with module TX2 already claimed through a second handle, which plays the other
// program. Tests that need the module free release that claim first.
class BusyModuleTest : public TiltrixTest {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        config = WriteConfig("project.cfg", kProject);
        ASSERT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
    }
    // Adds up the pauses the simulated clock has recorded since its last ClearWaits, so tests
    // clear it before the run they want to measure.
    Clock::Duration TotalWait() const {
        Clock::Duration total{0};
        for (const auto& wait : clock.Waits()) total += wait.length;
        return total;
    }
    // Whatever tiltrix sent to the module the other program holds.
    std::vector<sim::WireRecord> SentToBusyModule() const {
        // Sent() can hold records for other modules too, such as the free one that program --all
        // writes to; only those on TX2's special-mode path are kept.
        auto sent = Sent();
        std::erase_if(sent, [&](const auto& r) { return r.path != module.SpecialModePath(); });
        return sent;
    }

    // The order of these members matters: the handle below is opened on this module's path, and
    // members are initialised in the order they are declared.
    sim::SimulatedModule module = host.AddModule({.serial = u"TX2"});
    // The other program's handle on the module's special-mode interface.
    std::unique_ptr<hid::HidDevice> other =
        host.Open(module.SpecialModePath(), hid::OpenMode::ReadWrite);
    std::string config;
};

// The commands differ in what they would read or write, but a module in use has to stop them all
// in the same way: same status, same single line, no output.
TEST_F(BusyModuleTest, EveryCommandWaitsItsWhileThenLeavesTheModuleAlone) {
    const std::vector<std::vector<std::string>> commands = {
        {"show", "TX2"},
        {"write", "TX2", config},
        {"write", "TX2", config, "--eeprom"},
        {"save", "TX2", PathOf("saved.cfg")},
        {"selftest", "TX2"},
        {"reset", "TX2"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        // Starts the count again for each command, so that TotalWait below is one command's wait
        // and not the sum so far.
        clock.ClearWaits();
        EXPECT_EQ(Run(command), kExitBusy);
        EXPECT_EQ(err.str(), kInUseLine);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(TotalWait(), kModuleSessionWait);
        EXPECT_TRUE(Sent().empty());
    }
    // A save that never got the module must not leave a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(PathOf("saved.cfg")));
}

// Three lengths: 2.5 seconds must give exactly 2500 ms of pauses, 0 must give none at all while
// still reporting the holder, and 30 is long enough for the module to come free in between.
TEST_F(BusyModuleTest, WaitBusyWaitsAsLongAsItSays) {
    clock.ClearWaits();
    EXPECT_EQ(Run({"reset", "TX2", "--wait-busy", "2.5"}), kExitBusy);
    EXPECT_EQ(TotalWait(), milliseconds(2500));
    clock.ClearWaits();
    EXPECT_EQ(Run({"reset", "TX2", "--wait-busy", "0"}), kExitBusy);
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_EQ(err.str(), kInUseLine);

    // The other program is done after two seconds: a script that waits gets the module.
    clock.SetSleepObserver([&] {
        // Runs at the clock's pauses, so the other program lets go in the middle of the command's
        // wait without a second thread.
        if (TotalWait() >= milliseconds(2000)) other->ReleaseSession(hid::AnswersDue::None);
    });
    clock.ClearWaits();
    EXPECT_EQ(Run({"show", "TX2", "--wait-busy", "30"}), kExitOk) << err.str();
    EXPECT_FALSE(Sent().empty());
}

// Ctrl+C while another program holds the module ends the wait at its next pause, however
// long --wait-busy is: nothing reaches the module, though its holder lets go a second later,
// and the command ends with 130 so that the script that ran it stops too.
TEST_F(BusyModuleTest, CtrlCEndsTheWaitForAModuleInUseAtOnce) {
    const std::vector<std::vector<std::string>> commands = {
        {"write", "TX2", config, "--eeprom", "--wait-busy", "30"},
        {"show", "TX2", "--wait-busy", "30"},
        {"verify", config, "TX2", "--wait-busy", "30"},
        {"program", config, "--wait-busy", "30"},
        {"program", config, "TX2", "--json", "--wait-busy", "30"},
    };
    constexpr auto kInterruptAt = milliseconds(2000);
    for (const auto& command : commands) {
        // The third word from the end tells the two program cases apart: it is the config path in
        // the first and "--json" in the second.
        SCOPED_TRACE(command[0] + " " + command[command.size() - 3]);
        interrupts = 0;
        // The first pass claims on top of the claim from SetUp, so this counts on a repeated claim
        // through the same handle reporting Held.
        ASSERT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
        // The clock runs on from one command to the next, so each wait is measured from its own
        // start.
        const Clock::Duration start = clock.Now();
        clock.SetSleepObserver([&] {
            const Clock::Duration waited = clock.Now() - start;
            if (waited >= kInterruptAt) interrupts = 1;
            // The release at 3000 ms is the trap: a command that ignored the interrupt at 2000 ms
            // would now get the module, and what it sent would show up in SentToBusyModule.
            if (waited >= kInterruptAt + milliseconds(1000))
                other->ReleaseSession(hid::AnswersDue::None);
        });
        EXPECT_EQ(Run(command), kExitInterrupted);
        // The observer refers to this pass's start by reference, so it must go before the pass
        // ends.
        clock.SetSleepObserver(nullptr);
        // The interrupt may come at the beginning of a pause, hence the allowance of one retry
        // interval.
        EXPECT_LE(clock.Now() - start, kInterruptAt + kModuleSessionRetry);
        EXPECT_TRUE(SentToBusyModule().empty());
        EXPECT_NE(err.str().find("tiltrix: Module TX2 is in use by calibration (process 4711); "
                                 "the wait for it was interrupted; nothing was written to it\n"),
                  std::string::npos)
            << err.str();
    }
    // Looks at the output of the last command in the list, the one with --json, so that entry has
    // to stay last.
    EXPECT_NE(out.str().find(R"("event":"result","serial":"TX2","outcome":"aborted",)"
                             R"("partlyWritten":false,)"),
              std::string::npos)
        << out.str();
}

// The holder names itself (a process's command name, on a real module): program prints it
// as escaped as every command does.
TEST_F(BusyModuleTest, TheHoldersNameIsPrintedEscaped) {
    other->ReleaseSession(hid::AnswersDue::None);
    // The name carries a real escape byte, which a terminal would obey; the expected line below
    // has the four characters \x1B in its place.
    ASSERT_EQ(other->ClaimSession({"cal\x1B[2J", 4711}).status, hid::SessionStatus::Held);
    const std::vector<std::vector<std::string>> commands = {
        {"show", "TX2"}, {"program", config}, {"program", config, "--all", "--json"}};
    // A copy, since the wait option is appended to each command.
    for (auto command : commands) {
        SCOPED_TRACE(command.size());
        command.insert(command.end(), {"--wait-busy", "0"});
        EXPECT_EQ(Run(command), kExitBusy);
        EXPECT_EQ(err.str(), "tiltrix: Module TX2 is in use by cal\\x1B[2J (process 4711)\n");
    }
}

// Covers the three states a listed module can have here: held by a named program, free, and held
// by a program that gives no name. A held module is not asked, so its "answers" is null rather
// than false.
TEST_F(BusyModuleTest, ListTellsWhoUsesTheModuleWithoutWaiting) {
    host.AddModule({.serial = u"TX3"});
    auto unknownHolder = host.AddModule({.serial = u"TX4"});
    auto anonymous = host.Open(unknownHolder.SpecialModePath(), hid::OpenMode::ReadWrite);
    // An empty name and process 0 become "another program" in the text and an empty "inUse" object
    // in the JSON, so the module still shows as taken.
    ASSERT_EQ(anonymous->ClaimSession({"", 0}).status, hid::SessionStatus::Held);
    clock.ClearWaits();
    EXPECT_EQ(Run({"list"}), kExitOk);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{
                              "TX2  Tiltrix  in use by calibration (process 4711)",
                              "TX3  Tiltrix  answers", "TX4  Tiltrix  in use by another program"}));
    EXPECT_EQ(Run({"list", "--json"}), kExitOk);
    EXPECT_EQ(out.str(),
              "{\"schema\":1,\"event\":\"list\",\"modules\":["
              "{\"serial\":\"TX2\",\"family\":\"Tiltrix\",\"answers\":null,"
              "\"inUse\":{\"program\":\"calibration\",\"process\":4711}},"
              "{\"serial\":\"TX3\",\"family\":\"Tiltrix\",\"answers\":true},"
              "{\"serial\":\"TX4\",\"family\":\"Tiltrix\",\"answers\":null,\"inUse\":{}}]}\n");
    EXPECT_TRUE(clock.Waits().empty());
    EXPECT_TRUE(SentToBusyModule().empty());
}

TEST_F(BusyModuleTest, ProgramAllProgramsTheFreeModulesAndEndsWith75) {
    auto free = host.AddModule({.serial = u"TX1"});
    // Reads cells 0x2B to 0x35 with both ends included, 11 values, to be compared with kProject as
    // a whole.
    const auto cells = [](const sim::SimulatedModule& m) {
        std::vector<std::uint8_t> values;
        for (std::uint8_t cell = 0x2B; cell <= 0x35; ++cell) values.push_back(m.EepromCell(cell));
        return values;
    };
    const auto before = cells(module);
    // If the cells already held the project, the last check could not tell an untouched module
    // from a programmed one.
    ASSERT_NE(before, kProject);
    EXPECT_EQ(Run({"program", config, "--all"}), kExitBusy);
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 3u);
    // Compared as a set because the order in which the modules are finished is left open; the last
    // line, the count, is taken out and checked by itself.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end() - 1),
              (std::set<std::string>{"SN: TX1   C: Ok", "SN: TX2   C: Fail"}));
    EXPECT_EQ(lines.back(), "Count: 2   Failed: 1");
    EXPECT_EQ(err.str(), kInUseLine);
    EXPECT_TRUE(SentToBusyModule().empty());
    EXPECT_EQ(cells(free), kProject);
    EXPECT_EQ(cells(module), before);
}

// The other way round: tiltrix holds the module through every pause of its sequence, and
// gives it up at its end.
TEST_F(BusyModuleTest, TiltrixHoldsTheModuleForItsWholeSequence) {
    other->ReleaseSession(hid::AnswersDue::None);
    const std::vector<std::vector<std::string>> commands = {
        {"program", config}, {"write", "TX2", config, "--eeprom"}, {"selftest", "TX2"}};
    // The command runs inside the test's own process, so the holder it names has this process's
    // number.
    const hid::SessionHolder tiltrix{"tiltrix", hid::CurrentProcessId()};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        int pauses = 0;
        // Each pause is a moment when another program could slip in, so a claim is tried at every
        // one and must be refused with tiltrix named as the holder.
        clock.SetSleepObserver([&] {
            ++pauses;
            const auto claim = other->ClaimSession(kCalibration);
            EXPECT_EQ(claim.status, hid::SessionStatus::Busy);
            EXPECT_EQ(claim.holder, tiltrix);
        });
        EXPECT_EQ(Run(command), kExitOk) << err.str();
        clock.SetSleepObserver(nullptr);
        // Without a pause the observer's checks would never have run, and the test would pass
        // without having shown anything.
        EXPECT_GT(pauses, 0);
        // Shows that the command gave the module up at its end; the release after it frees the
        // module for the next command in the list.
        EXPECT_EQ(other->ClaimSession(kCalibration).status, hid::SessionStatus::Held);
        other->ReleaseSession(hid::AnswersDue::None);
    }
}

}  // namespace
}  // namespace tiltrix::cli
