#include <mutex>
#include <set>

#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using std::chrono::milliseconds;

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

TEST_F(TiltrixTest, ProgramRunsTheProductionSequenceOnTheFirstModule) {
    auto first = host.AddModule({.serial = u"TX0042"});
    auto second = host.AddModule({.serial = u"TX0043"});
    const std::string project = WriteConfig("project.cfg", kProject);
    ASSERT_EQ(Run({"program", project}), 0) << err.str();

    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: TX0042   C: Ok", "Count: 1   Failed: 0"}));
    const auto sent = OutOn(host.Wire(), first.SpecialModePath());
    ASSERT_EQ(sent.size(), 14u + 11u);
    EXPECT_EQ(sent[0].bytes[3], 0x10);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(sent[i + 1].bytes[2], 0x2B + i);
        EXPECT_EQ(sent[i + 1].time - sent[0].time, milliseconds(50) * i);
        EXPECT_EQ(first.EepromCell(static_cast<std::uint8_t>(0x2B + i)), kProject[i]);
    }
    EXPECT_EQ(sent[12].bytes[3], 0x00);
    EXPECT_EQ(sent[13].bytes[3], 0x02);
    EXPECT_EQ(sent[14].time - sent[13].time, milliseconds(1000));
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
    clock.SetSleepObserver([&] { std::call_once(pull, [&] { modules[1].Unplug(); }); });
    const std::string project = WriteConfig("project.cfg", kProject);
    // Both failed modules stopped answering: 74, as for a command on one module.
    EXPECT_EQ(Run({"program", project, "--all"}), 74);
    clock.SetSleepObserver(nullptr);

    const auto lines = OutLines();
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
        EXPECT_EQ(modules[i].EepromCell(0x35), kProject[10]);
    }
    EXPECT_EQ(host.OpenHandleCount(), 0u) << "every worker closed its handles";
}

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
    keepRunning = [&] {
        ++scans;
        if (scans == 3) host.AddModule({.serial = u"LATE"});
        return scans <= 4;
    };
    EXPECT_EQ(Run({"program", WriteConfig("p.cfg", kProject), "--watch"}), 0);
    EXPECT_EQ(OutLines(), (std::vector<std::string>{"SN: EARLY   C: Ok", "SN: LATE   C: Ok",
                                                    "Count: 2   Failed: 0"}));
}

}  // namespace
}  // namespace tiltrix::cli
