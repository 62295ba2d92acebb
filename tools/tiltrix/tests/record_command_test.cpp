#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/text/testing/decimal_comma_locale.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

class RecordTest : public TiltrixTest {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        module.SetNoiseAmplitude(0);
        module.SetGravity({0.0, 0.5, 1.0});
    }
    // The log line of the module's steady reading at the clock's calendar second, as text.
    std::string ExpectedLogText() const {
        const auto stamp = std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(clock.CalendarNow().time_since_epoch())
                .count());
        const auto counts = module.Counts();
        return stamp + ";" + std::to_string(counts.x) + ";" + std::to_string(counts.y) + ";" +
               std::to_string(counts.z) + "\r\n";
    }
    sim::SimulatedModule module = host.AddModule({.serial = u"TX1"});
};

TEST_F(RecordTest, CsvHoldsEveryReadingAt8MsWithItsTime) {
    ASSERT_EQ(Run({"record", "TX1", "--seconds", "0.04", "--out", PathOf("r.csv")}), 0)
        << err.str();
    const auto lines = Lines(FileText(PathOf("r.csv")));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "time,x,y,z");
    const auto counts = module.Counts();
    const std::string values = "," + std::to_string(counts.x) + "," + std::to_string(counts.y) +
                               "," + std::to_string(counts.z);
    EXPECT_EQ(lines[1], "0.000" + values);
    EXPECT_EQ(lines[5], "0.032" + values);
    EXPECT_EQ(OutLines(),
              std::vector<std::string>{"Readings: 5   Rate: 125.0 per second   Lost: 0"});
}

// Scripts read the CSV and the summary whatever the locale of the shell they run in.
TEST_F(RecordTest, CsvAndSummaryReadTheSameUnderADecimalComma) {
    const test_support::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << comma.Problem();
    ASSERT_EQ(Run({"record", "TX1", "--seconds", "0.04", "--out", PathOf("r.csv")}), 0)
        << err.str();
    const auto lines = Lines(FileText(PathOf("r.csv")));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5].substr(0, 6), "0.032,");
    EXPECT_EQ(OutLines(),
              std::vector<std::string>{"Readings: 5   Rate: 125.0 per second   Lost: 0"});
}

TEST_F(RecordTest, LogIsTheDataLoggersUtf16Lines) {
    ASSERT_EQ(
        Run({"record", "TX1", "--seconds", "0.016", "--format", "log", "--out", PathOf("r.log")}),
        0);
    const std::string bytes = FileText(PathOf("r.log"));
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        EXPECT_EQ(bytes[i + 1], '\0');
        text += bytes[i];
    }
    const std::string line = ExpectedLogText();
    EXPECT_EQ(text, line + line);
}

struct FailureCase {
    const char* name;
    std::function<void(sim::SimulatedModule&)> fault;
};

class RecordFailureTest : public RecordTest, public ::testing::WithParamInterface<FailureCase> {};

// The third read brings nothing: the two readings before it are kept, no line stands for the
// failed read, and the recording ends there instead of running its ten seconds.
TEST_P(RecordFailureTest, EndsTheRecordingWithAFailAndNoLineForTheFailedRead) {
    int pauses = 0;
    clock.SetSleepObserver([&] {
        if (++pauses == 3) GetParam().fault(module);
    });
    EXPECT_EQ(Run({"record", "TX1", "--seconds", "10", "--out", PathOf("r.csv")}), 74);
    clock.SetSleepObserver(nullptr);
    const auto lines = Lines(FileText(PathOf("r.csv")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 6), "0.008,");
    ASSERT_EQ(OutLines().size(), 1u);
    EXPECT_EQ(OutLines()[0].substr(0, 14), "Readings: 2   ");
    EXPECT_NE(err.str().find("module TX1: Fail, the module does not answer"), std::string::npos);
    EXPECT_LT(clock.Now(), std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecordFailureTest,
    ::testing::Values(FailureCase{"Pulled", [](sim::SimulatedModule& m) { m.Unplug(); }},
                      FailureCase{"Silent",
                                  [](sim::SimulatedModule& m) {
                                      m.SetAnswerMode(sim::AnswerMode::NoAnswer);
                                  }}),
    [](const auto& param) { return std::string(param.param.name); });

// Ctrl+C reaches the sampler the way the program's signal handler does. The recording it cut
// short is kept and closed, and the status is 130, so that a script that ran it stops too.
TEST_F(RecordTest, AnInterruptEndsTheRunBeforeItsNextTickAndKeepsWhatWasRead) {
    int pauses = 0;
    clock.SetSleepObserver([&] {
        if (++pauses == 4 && runningSampler) {
            interrupts = 1;
            runningSampler->RequestStop();
        }
    });
    EXPECT_EQ(
        Run({"record", "TX1", "--seconds", "10", "--format", "log", "--out", PathOf("r.log")}),
        kExitInterrupted);
    clock.SetSleepObserver(nullptr);
    EXPECT_EQ(runningSampler, nullptr);
    EXPECT_EQ(FileText(PathOf("r.log")).size(), 3 * 2 * ExpectedLogText().size());
    EXPECT_EQ(OutLines(),
              std::vector<std::string>{"Readings: 3   Rate: 125.0 per second   Lost: 0"});
}

TEST_F(RecordTest, AnInterruptBeforeTheRunStartsRecordsNothing) {
    interrupts = 1;
    EXPECT_EQ(Run({"record", "TX1", "--seconds", "10", "--out", PathOf("r.csv")}),
              kExitInterrupted);
    EXPECT_EQ(Lines(FileText(PathOf("r.csv"))), std::vector<std::string>{"time,x,y,z"});
    EXPECT_EQ(clock.Now(), Clock::Duration{0});
}

// A thread held up longer than the module's report queue lasts gives those ticks up; they
// are the readings lost, and the times after the gap stay on the 8 ms grid.
TEST_F(RecordTest, TicksGivenUpAfterALongHoldUpCountAsLost) {
    int pauses = 0;
    clock.SetSleepObserver([&] {
        if (++pauses == 3) clock.Advance(std::chrono::seconds(1));
    });
    ASSERT_EQ(Run({"record", "TX1", "--seconds", "2", "--out", PathOf("r.csv")}), 0);
    clock.SetSleepObserver(nullptr);
    const auto lines = Lines(FileText(PathOf("r.csv")));
    const auto summary = OutLines();
    ASSERT_EQ(summary.size(), 1u);
    const auto lost = std::stoul(summary[0].substr(summary[0].rfind(' ') + 1));
    EXPECT_GT(lost, 64u);
    EXPECT_EQ(lines.size() - 1 + lost, 250u);
    EXPECT_EQ(summary[0].substr(0, 10 + std::to_string(250 - lost).size()),
              "Readings: " + std::to_string(250 - lost));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto milliseconds = std::lround(std::stod(lines[i]) * 1000);
        EXPECT_EQ(milliseconds % 8, 0) << lines[i];
    }
}

TEST_F(RecordTest, LogToStandardOutputHasTheLogFilesBytes) {
    ASSERT_EQ(
        Run({"record", "TX1", "--seconds", "0.024", "--format", "log", "--out", PathOf("r.log")}),
        0);
    const std::string file = FileText(PathOf("r.log"));
    ASSERT_EQ(Run({"record", "TX1", "--seconds", "0.024", "--format", "log"}), 0);
    EXPECT_EQ(out.str(), file);
    EXPECT_EQ(err.str(), "Readings: 3   Rate: 125.0 per second   Lost: 0\n");
}

class RecordUnwritableTest : public RecordTest,
                             public ::testing::WithParamInterface<const char*> {};

// A full disk: the recording stops and says so instead of reporting readings it lost. The
// CSV's header is written at once, so the run does not even start.
TEST_P(RecordUnwritableTest, SaysTheReadingsCannotBeWritten) {
    EXPECT_EQ(
        Run({"record", "TX1", "--seconds", "10", "--format", GetParam(), "--out", "/dev/full"}),
        74);
    EXPECT_EQ(err.str().rfind("tiltrix: cannot write /dev/full: ", 0), 0u) << err.str();
    EXPECT_EQ(Lines(err.str()).size(), 1u) << err.str();
    EXPECT_TRUE(out.str().empty());
    EXPECT_LT(clock.Now(), std::chrono::seconds(10));
    if (std::string(GetParam()) == "csv") {
        EXPECT_EQ(clock.Now(), Clock::Duration{0});
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordUnwritableTest, ::testing::Values("csv", "log"));

// "-" is standard output, as for most programs; the summary then goes to standard error.
TEST_F(RecordTest, DashIsStandardOutput) {
    ASSERT_EQ(Run({"record", "TX1", "--seconds", "0.016", "--out", "-"}), 0) << err.str();
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0], "time,x,y,z");
    EXPECT_EQ(lines[2].substr(0, 6), "0.008,");
    EXPECT_EQ(err.str(), "Readings: 2   Rate: 125.0 per second   Lost: 0\n");
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// The milliseconds of a CSV line's time, "1728000001.234,..." as 1728000001234.
long long LineMilliseconds(const std::string& line) {
    const auto point = line.find('.');
    if (point == std::string::npos || line.size() < point + 5 || line[point + 4] != ',') return -1;
    return std::stoll(line.substr(0, point)) * 1000 + std::stoll(line.substr(point + 1, 3));
}

// The wall clock is the test clock's calendar: 20000 days after 1970 at its start, moving
// with it.
TEST_F(RecordTest, UnixTimeIsTheWallClockOfEachReading) {
    clock.Advance(std::chrono::milliseconds(1234));
    const long long start = 20000LL * 86400 * 1000 + 1234;
    ASSERT_EQ(Run({"record", "TX1", "--seconds", "0.016", "--time", "unix"}), 0) << err.str();
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0], "time,x,y,z");
    const long long first = LineMilliseconds(lines[1]);
    EXPECT_GE(first, start) << lines[1];
    EXPECT_LE(first, start + 8) << lines[1];
    EXPECT_EQ(LineMilliseconds(lines[2]) - first, 8) << lines[2];
}

TEST_F(RecordTest, JsonSummaryIsOneObject) {
    ASSERT_EQ(Run({"record", "TX1", "--seconds", "0.04", "--out", PathOf("r.csv"), "--json"}), 0)
        << err.str();
    EXPECT_EQ(out.str(), "{\"schema\":1,\"event\":\"record\",\"serial\":\"TX1\",\"file\":" +
                             JsonString(PathOf("r.csv")) +
                             ",\"readings\":5,\"rate\":125.0,\"lost\":0}\n");
}

TEST_F(RecordTest, AnOutputThatCannotBeCreatedIsRefusedBeforeSampling) {
    for (const char* format : {"csv", "log"}) {
        EXPECT_EQ(Run({"record", "TX1", "--seconds", "1", "--format", format, "--out",
                       PathOf("missing/r")}),
                  74);
        EXPECT_NE(err.str().find("missing/r: the file cannot be created"), std::string::npos)
            << format;
    }
    EXPECT_EQ(clock.Now(), Clock::Duration{0});
}

}  // namespace
}  // namespace tiltrix::cli
