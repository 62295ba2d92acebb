// tiltrix program --watch as a station runs it: a separate process on tiltrix-sim's
// notices, reseated modules and Ctrl+C from outside.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "modulelink/discovery.h"
#include "modulelink/session_claim.h"
#include "platform/clock.h"
#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_hid_host.h"
#include "platform/testing/child_process.h"
#include "regmodel/config_file_writer.h"
#include "simulator/server/tests/sim_test_support.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using sim::test_support::RunTool;

// A tiltrix process whose standard output the test reads as it comes.
class RunningTiltrix {
public:
    explicit RunningTiltrix(const std::vector<std::string>& arguments)
        : process_(TILTRIX_PROGRAM, arguments) {}

    // Reads until the output holds `count` lines with `part`; false at the limit.
    bool AwaitLines(const std::string& part, std::size_t count) {
        return process_.AwaitOutput(
            [&](const std::string& text) { return Count(text, part) >= count; },
            sim::test_support::kProcessLimit);
    }
    // Reads to the end; the exit status, or minus the signal that ended it.
    int Finish() {
        const auto ending = process_.Wait(sim::test_support::kProcessLimit);
        if (!ending) return kStillRunning;
        return ending->exited ? ending->status : -ending->status;
    }
    // Ends it as a crash or the task manager would.
    void Kill() { process_.Kill(); }
#ifndef _WIN32
    void Interrupt() {
        process_.Interrupt();
    }
    // Until the program has its Ctrl+C handler in place, as the system shows it; false at
    // the limit.
    bool AwaitInterruptHandler() const {
        const auto deadline = served::DeadlineAfter(sim::test_support::kProcessLimit);
        const std::string status = "/proc/" + std::to_string(process_.Id()) + "/status";
        while (served::PollTimeoutUntil(deadline) > 0) {
            std::ifstream file(status);
            for (std::string line; std::getline(file, line);) {
                // The caught signals, a hexadecimal mask with bit n-1 for signal n.
                if (line.rfind("SigCgt:", 0) != 0) continue;
                const auto mask = std::stoull(line.substr(7), nullptr, 16);
                if ((mask >> (SIGINT - 1)) & 1u) return true;
            }
            std::this_thread::yield();
        }
        return false;
    }
#endif
    // Its output so far, line by line.
    std::string Text() const {
        return sim::test_support::AsLines(process_.Output());
    }

private:
    static constexpr int kStillRunning = -1000;

    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (const auto& line : SplitLines(text)) count += line.find(part) != std::string::npos;
        return count;
    }

    test_support::ChildProcess process_;
};

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        int notices = 0;
        served.SetDeviceChangeCallback([&] { ++notices; });
        server.emplace(std::vector<std::string>{"--modules", "2"});
        ASSERT_TRUE(sim::test_support::AwaitNotices(served, [&] { return notices > 0; }));
        served.SetDeviceChangeCallback(nullptr);
        RegisterImage image{};
        std::copy(kProject.begin(), kProject.end(), image.begin() + 2);
        project = (scratch.Path() / "project.cfg").string();
        SaveConfigFile(project, image);
    }

    // Whether TX000002's working registers hold the project: 0xEC in register 0x14.
    static bool HoldsTheProject() {
        const auto show =
            sim::test_support::RunProgram(TILTRIX_PROGRAM, {"show", "TX000002", "--json"});
        EXPECT_EQ(show.exitCode, 0) << show.err;
        return show.out.find("{\"address\":20,\"value\":236}") != std::string::npos;
    }

    sim::test_support::RuntimeDirectory runtime;
    ScratchFolder scratch;
    hid::ServedHidHost served;
    std::optional<sim::test_support::ServeProcess> server;
    std::string project;
};

TEST_F(ProgramProcessTest, WatchProgramsAReseatedModuleAgainAndEndsAtCtrlC) {
    RunningTiltrix watch({"program", project, "--watch", "--json"});
    ASSERT_TRUE(watch.AwaitLines(R"("outcome":"ok")", 2)) << watch.Text();
    // Out and in again at once, as a hand that slips does.
    ASSERT_EQ(RunTool({"unplug", "TX000002"}).exitCode, 0);
    ASSERT_EQ(RunTool({"plug", "TX000002"}).exitCode, 0);
    ASSERT_TRUE(watch.AwaitLines(R"("outcome":"ok")", 3)) << watch.Text();
    EXPECT_NE(watch.Text().find(R"({"schema":1,"event":"removed","serial":"TX000002"})"),
              std::string::npos)
        << watch.Text();
#ifdef _WIN32
    // No console here to send its Ctrl+C through; the summary it ends with is the same
    // code on both systems.
    watch.Kill();
#else
    watch.Interrupt();
    EXPECT_EQ(watch.Finish(), 0) << "the first Ctrl+C ends an idle watch in order";
    const auto lines = SplitLines(watch.Text());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              R"({"schema":1,"event":"summary","count":3,"ok":3,"failed":0,"busy":0,"aborted":0,)"
              R"("unrecorded":0})");
#endif
}

#ifndef _WIN32
// The real program and its real signal: Ctrl+C while it waits for a module another process
// holds ends the wait, however long --wait-busy is, with nothing written and status 130.
TEST_F(ProgramProcessTest, CtrlCEndsAWaitForAModuleInUseWith130) {
    ASSERT_FALSE(HoldsTheProject());
    ModuleDevice window;
    ASSERT_TRUE(OpenModuleBySerial(served, u"TX000002", window));
    SystemClock realClock;
    auto claim = ClaimModuleSession(window, "calibration", realClock);
    ASSERT_EQ(claim.status, hid::SessionStatus::Held);
    const std::vector<std::vector<std::string>> commands = {
        {"write", "TX000002", project, "--eeprom", "--wait-busy", "30"},
        {"program", project, "TX000002", "--wait-busy", "30"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        RunningTiltrix waiting(command);
        ASSERT_TRUE(waiting.AwaitInterruptHandler());
        waiting.Interrupt();
        EXPECT_EQ(waiting.Finish(), 130) << waiting.Text();
        if (command[0] == "program") {
            EXPECT_EQ(SplitLines(waiting.Text()).front(), "SN: TX000002   C: Aborted");
        }
    }
    claim.session.Release();
    EXPECT_FALSE(HoldsTheProject()) << "the project reached the module in use";
}
#endif

}  // namespace
}  // namespace tiltrix::cli
