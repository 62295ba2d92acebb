#include <fstream>
#include <iterator>

#include "tools/tiltrix/tests/tiltrix_fixture.h"

namespace tiltrix::cli {
namespace {

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class RecordTest : public TiltrixTest {
protected:
    void SetUp() override {
        TiltrixTest::SetUp();
        module.SetNoiseAmplitude(0);
        module.SetGravity({0.0, 0.5, 1.0});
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
    const auto stamp = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(clock.CalendarNow().time_since_epoch())
            .count());
    const auto counts = module.Counts();
    const std::string line = stamp + ";" + std::to_string(counts.x) + ";" +
                             std::to_string(counts.y) + ";" + std::to_string(counts.z) + "\r\n";
    EXPECT_EQ(text, line + line);
}

TEST_F(RecordTest, APulledModuleEndsTheRecordingWithAFail) {
    int pauses = 0;
    clock.SetSleepObserver([&] {
        if (++pauses == 3) module.Unplug();
    });
    EXPECT_EQ(Run({"record", "TX1", "--seconds", "10", "--out", PathOf("r.csv")}), 74);
    clock.SetSleepObserver(nullptr);
    EXPECT_LE(Lines(FileText(PathOf("r.csv"))).size(), 4u);
    EXPECT_NE(err.str().find("TX1: Fail"), std::string::npos);
    EXPECT_LT(clock.Now(), std::chrono::seconds(1));
}

}  // namespace
}  // namespace tiltrix::cli
