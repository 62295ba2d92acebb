// tiltrix as a user runs it, against tiltrix-sim serving several virtual modules.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "modulelink/discovery.h"
#include "modulelink/session_claim.h"
#include "platform/clock.h"
#include "platform/hid/process_id.h"
#include "platform/hid/served/served_hid_host.h"
#include "regmodel/config_file_writer.h"
#include "simulator/server/tests/sim_test_support.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

using sim::test_support::RunProgram;
using sim::test_support::RunTool;
using sim::test_support::ToolRun;

class TiltrixProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        int notices = 0;
        served.SetDeviceChangeCallback([&] { ++notices; });
        server.emplace(std::vector<std::string>{"--modules", "3"});
        ASSERT_TRUE(sim::test_support::AwaitNotices(served, [&] { return notices > 0; }));
        served.SetDeviceChangeCallback(nullptr);
    }
    static ToolRun Tiltrix(const std::vector<std::string>& arguments) {
        return RunProgram(TILTRIX_PROGRAM, arguments);
    }
    std::string ProjectFile() {
        RegisterImage image{};
        std::copy(kProject.begin(), kProject.end(), image.begin() + 2);
        const auto project = scratch.Path() / "project.cfg";
        SaveConfigFile(project, image);
        return project.string();
    }
    static bool HoldsTheProject(const ToolRun& show) {
        return show.out.find("{\"address\":20,\"value\":236}") != std::string::npos;
    }

    // The environment first: the programs and the host read it.
    sim::test_support::RuntimeDirectory runtime;
    ScratchFolder scratch;
    hid::ServedHidHost served;
    std::optional<sim::test_support::ServeProcess> server;
};

TEST_F(TiltrixProcessTest, ProgramsEveryVirtualModuleAndShowsWhatWasProgrammed) {
    const ToolRun list = Tiltrix({"list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto modules = SplitLines(list.out);
    ASSERT_EQ(modules.size(), 3u) << list.out;
    for (const auto& line : modules) EXPECT_NE(line.find("Tiltrix  answers"), std::string::npos);

    RegisterImage image{};
    std::copy(kProject.begin(), kProject.end(), image.begin() + 2);
    const auto project = scratch.Path() / "project.cfg";
    SaveConfigFile(project, image);
    const ToolRun program = Tiltrix({"program", project.string(), "--all"});
    EXPECT_EQ(program.exitCode, 0) << program.err;
    const auto lines = SplitLines(program.out);
    ASSERT_EQ(lines.size(), 4u) << program.out;
    EXPECT_EQ(lines.back(), "Count: 3   Failed: 0");
    EXPECT_EQ(program.err, "") << "no progress when standard error is not a terminal";

    for (const auto& line : modules) {
        const std::string serial = line.substr(0, line.find(' '));
        EXPECT_NE(program.out.find("SN: " + serial + "   C: Ok"), std::string::npos) << serial;
        const ToolRun show = Tiltrix({"show", serial, "--json"});
        EXPECT_EQ(show.exitCode, 0) << show.err;
        EXPECT_TRUE(HoldsTheProject(show)) << show.out;
    }
}

TEST_F(TiltrixProcessTest, ASilentModuleFailsWithoutAValueAndTheOthersGoOn) {
    const auto modules = SplitLines(Tiltrix({"list"}).out);
    ASSERT_EQ(modules.size(), 3u);
    const std::string silent = modules[1].substr(0, modules[1].find(' '));
    ASSERT_EQ(RunTool({"fault", silent, "no-answer"}).exitCode, 0);

    const ToolRun show = Tiltrix({"show", silent});
    EXPECT_EQ(show.exitCode, 74);
    EXPECT_EQ(show.out, "");
    EXPECT_NE(show.err.find(silent + ": Fail"), std::string::npos) << show.err;

    RegisterImage image{};
    std::copy(kProject.begin(), kProject.end(), image.begin() + 2);
    const auto project = scratch.Path() / "project.cfg";
    SaveConfigFile(project, image);
    const ToolRun program = Tiltrix({"program", project.string(), "--all"});
    EXPECT_EQ(program.exitCode, 74);
    EXPECT_NE(program.out.find("SN: " + silent + "   C: Fail"), std::string::npos);
    EXPECT_NE(program.out.find("Count: 3   Failed: 1"), std::string::npos) << program.out;
    EXPECT_EQ(Tiltrix({"show", "NOSUCH"}).exitCode, 69);
    EXPECT_EQ(Tiltrix({"frobnicate"}).exitCode, 64);
}

#ifndef _WIN32
struct Ending {
    bool exited = false;  // by itself, not killed by a signal
    int status = -1;
    std::string err;
};

// tiltrix with its standard output on `output` (which it takes over) and its standard error
// in a file, to its end.
Ending RunWithOutput(const std::vector<std::string>& arguments, int output,
                     const std::filesystem::path& errorFile) {
    std::vector<std::string> words{TILTRIX_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> vector;
    for (auto& word : words) vector.push_back(word.data());
    vector.push_back(nullptr);
    const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output, STDOUT_FILENO);
        ::dup2(error, STDERR_FILENO);
        ::execv(vector[0], vector.data());
        ::_exit(127);
    }
    ::close(output);
    ::close(error);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream file(errorFile);
    return {WIFEXITED(status),
            WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            {std::istreambuf_iterator<char>(file), {}}};
}

// The real program with its real signals: a full disk is said, a reader that went away
// ends a ten-second recording at once, without a word and by the program's own exit, with
// the status a shell shows for a program a closed pipe ended.
TEST_F(TiltrixProcessTest, OutputThatCannotBeWrittenEndsTheProgramAsAShellExpects) {
    const auto errorFile = scratch.Path() / "err.txt";
    const Ending full = RunWithOutput({"record", "TX000001", "--seconds", "10"},
                                      ::open("/dev/full", O_WRONLY | O_CLOEXEC), errorFile);
    EXPECT_TRUE(full.exited);
    EXPECT_EQ(full.status, 74);
    EXPECT_EQ(full.err, "tiltrix: cannot write standard output: No space left on device\n");

    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const auto start = std::chrono::steady_clock::now();
    const Ending closed =
        RunWithOutput({"record", "TX000001", "--seconds", "10"}, ends[1], errorFile);
    EXPECT_TRUE(closed.exited) << "not killed by SIGPIPE";
    EXPECT_EQ(closed.status, 141);
    EXPECT_EQ(closed.err, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
#endif

// This test's process drives TX000002 as a tool's window would; tiltrix, another process,
// learns who from the server and leaves the module alone.
TEST_F(TiltrixProcessTest, AModuleInUseByAnotherProcessIsLeftAloneWithStatus75) {
    ASSERT_FALSE(HoldsTheProject(Tiltrix({"show", "TX000002", "--json"})));
    ModuleDevice window;
    ASSERT_TRUE(OpenModuleBySerial(served, u"TX000002", window));
    SystemClock realClock;
    auto claim = ClaimModuleSession(window, "calibration", realClock);
    ASSERT_EQ(claim.status, hid::SessionStatus::Held);
    const std::string inUse = "tiltrix: Module TX000002 is in use by calibration (process " +
                              std::to_string(hid::CurrentProcessId()) + ")\n";

    const ToolRun show = Tiltrix({"show", "TX000002", "--wait-busy", "0"});
    EXPECT_EQ(show.exitCode, 75);
    EXPECT_EQ(show.err, inUse);
    EXPECT_EQ(show.out, "");

    const ToolRun program = Tiltrix({"program", ProjectFile(), "--all"});
    EXPECT_EQ(program.exitCode, 75);
    EXPECT_EQ(program.err, inUse);
    EXPECT_NE(program.out.find("SN: TX000001   C: Ok"), std::string::npos) << program.out;
    EXPECT_NE(program.out.find("SN: TX000002   C: Fail"), std::string::npos) << program.out;
    EXPECT_NE(program.out.find("SN: TX000003   C: Ok"), std::string::npos) << program.out;

    claim.session.Release();
    const ToolRun after = Tiltrix({"show", "TX000002", "--json"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_FALSE(HoldsTheProject(after)) << "nothing was written to the module in use";
}

// Two tiltrix processes on one module, as on the line: `show` again and again while
// `program --all` runs. Each show either waits for the run or is turned away; the run
// stays whole and programs every module.
TEST_F(TiltrixProcessTest, ShowsDuringAProgramRunNeverBreakIntoIt) {
    const std::string project = ProjectFile();
    std::atomic<bool> programDone = false;
    ToolRun program;
    // The run waits for a show that has the module (a slow machine's show may hold it
    // longer than the default wait); what must never happen is a show inside the run.
    std::thread line([&] {
        program = Tiltrix({"program", project, "--all", "--wait-busy", "30"});
        programDone = true;
    });
    int shows = 0;
    while (!programDone) {
        // Every other show waits as long as the run could take.
        const bool waits = shows++ % 2 == 1;
        const ToolRun show = waits ? Tiltrix({"show", "TX000002", "--wait-busy", "30"})
                                   : Tiltrix({"show", "TX000002"});
        if (waits) {
            EXPECT_EQ(show.exitCode, 0) << show.err;
        } else if (show.exitCode != 0) {
            EXPECT_EQ(show.exitCode, 75) << show.err;
            EXPECT_EQ(show.err.rfind("tiltrix: Module TX000002 is in use by tiltrix (process ", 0),
                      0u)
                << show.err;
        }
    }
    line.join();
    EXPECT_EQ(program.exitCode, 0) << program.err;
    EXPECT_NE(program.out.find("Count: 3   Failed: 0"), std::string::npos) << program.out;
    const ToolRun after = Tiltrix({"show", "TX000002", "--json"});
    EXPECT_TRUE(HoldsTheProject(after)) << after.out;
}

}  // namespace
}  // namespace tiltrix::cli
