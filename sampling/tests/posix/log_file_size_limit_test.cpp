#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>

#include "sampling/log_file.h"

namespace tiltrix::sampling {
namespace {

class LogFileSizeLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("sampling_log_" + std::to_string(std::random_device{}()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// A file size limit stands in for a disk that fills up in the middle of a line.
TEST_F(LogFileSizeLimitTest, LineThatDoesNotFitLeavesTheEarlierLinesWhole) {
    const auto path = folder / "run.csv";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;  // two lines of 44 bytes and a part of a third
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    LogFile log;
    FileError third;
    if (!log.Create(path)) {
        EXPECT_FALSE(log.WriteLine(FormatLogLine(1700000000, {250, -3, 12})));
        EXPECT_FALSE(log.WriteLine(FormatLogLine(1700000000, {250, -3, 12})));
        third = log.WriteLine(FormatLogLine(1700000000, {250, -3, 12}));
    }
    log.Close();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_TRUE(third);
    EXPECT_EQ(std::filesystem::file_size(path), 88u);
}

}  // namespace
}  // namespace tiltrix::sampling
