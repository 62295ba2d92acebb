#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "sampling/log_file.h"
#include "sampling/tests/log_folder_test.h"

namespace tiltrix::sampling {
namespace {

using LogFileSizeLimitTest = LogFolderTest;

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
