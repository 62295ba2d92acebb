#include "sampling/log_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/test_clock.h"
#include "sampling/log_writer.h"
#include "sampling/testing/full_device.h"
#include "sampling/testing/stalling_disk.h"
#include "sampling/tests/log_folder_test.h"

namespace tiltrix::sampling {
namespace {

std::string Narrow(const std::vector<std::uint8_t>& units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); i += 2) {
        EXPECT_EQ(units[i + 1], 0) << "high byte of unit " << i / 2;
        text.push_back(static_cast<char>(units[i]));
    }
    return text;
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using LogFileTest = LogFolderTest;

TEST(LogLine, IsTwentyTwoUtf16UnitsForATenDigitStamp) {
    const auto line = FormatLogLine(1700000000, {250, -3, 12});
    ASSERT_EQ(line.size(), 44u);
    EXPECT_EQ(Narrow(line), "1700000000;250;-3;12\r\n");
    EXPECT_EQ(line[0], '1');
    EXPECT_EQ(line[1], 0);
    EXPECT_EQ(line[42], '\n');
}

// After 2038 the stamp goes on counting instead of turning negative.
TEST(LogLine, KeepsStampsPastThirtyTwoBits) {
    EXPECT_EQ(Narrow(FormatLogLine(2147483653LL, {0, 0, 0})), "2147483653;0;0;0\r\n");
    EXPECT_EQ(Narrow(FormatLogLine(-1, {-512, -512, -256})), "-1;-512;-512;-256\r\n");
}

TEST(LogLine, StampIsTheCalendarSecond) {
    TestClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(4102444800)));
    clock.Advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(CurrentTimeStamp(clock), 4102444801);
}

TEST_F(LogFileTest, CreateEmptiesAnExistingFileAndLinesFollowEachOther) {
    const auto path = folder / "run.csv";
    std::ofstream(path) << "old contents";
    LogFile log;
    ASSERT_FALSE(log.Create(path));
    EXPECT_TRUE(log.IsOpen());
    ASSERT_FALSE(log.WriteLine(FormatLogLine(1, {1, 2, 3})));
    ASSERT_FALSE(log.WriteLine(FormatLogLine(2, {4, 5, 6})));
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    auto expected = FormatLogLine(1, {1, 2, 3});
    const auto second = FormatLogLine(2, {4, 5, 6});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(LogFileTest, CreateThatFailsSaysWhyAndLeavesNothingOpen) {
    LogFile log;
    const auto error = log.Create(folder / "missing" / "run.csv");
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, std::string(std::strerror(ENOENT)));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.WriteLine(FormatLogLine(1, {1, 2, 3})));
}

TEST_F(LogFileTest, FullDiskIsReported) {
    const auto full = testing::FullDevice();
    if (!full) GTEST_SKIP() << "no device that is always full";
    LogFile log;
    ASSERT_FALSE(log.Create(*full));
    const auto error = log.WriteLine(FormatLogLine(1, {1, 2, 3}));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, std::string(std::strerror(ENOSPC)));
}

// On its own thread the writer keeps the order of the lines, and the file closed takes
// every line queued before the close.
TEST_F(LogFileTest, WriterOnItsOwnThreadKeepsTheOrderAndClosesAfterTheLastLine) {
    const auto path = folder / "run.csv";
    std::vector<std::string> failures;
    LogWriter writer([&](const std::filesystem::path& failed, const std::string& reason, bool) {
        failures.push_back(failed.string() + ": " + reason);
    });
    writer.WriteOnOwnThread(true);
    ASSERT_FALSE(writer.Create(path));
    std::vector<std::uint8_t> expected;
    for (int stamp = 0; stamp < 200; ++stamp) {
        auto line = FormatLogLine(stamp, {stamp, -stamp, 1});
        expected.insert(expected.end(), line.begin(), line.end());
        writer.Queue(std::move(line));
    }
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    writer.Flush();
    EXPECT_EQ(FileBytes(path), expected);
    EXPECT_TRUE(failures.empty());
}

TEST_F(LogFileTest, WriterOnItsOwnThreadStopsAtTheFirstLineThatFails) {
    const auto full = testing::FullDevice();
    if (!full) GTEST_SKIP() << "no device that is always full";
    std::vector<std::string> failures;
    LogWriter writer([&](const std::filesystem::path& failed, const std::string& reason, bool) {
        failures.push_back(failed.string() + ": " + reason);
    });
    writer.WriteOnOwnThread(true);
    ASSERT_FALSE(writer.Create(*full));
    for (int stamp = 0; stamp < 3; ++stamp) writer.Queue(FormatLogLine(stamp, {0, 0, 0}));
    writer.Flush();
    EXPECT_EQ(failures,
              std::vector<std::string>{full->string() + ": " + std::string(std::strerror(ENOSPC))});
    EXPECT_FALSE(writer.IsOpen());
    writer.Queue(FormatLogLine(4, {0, 0, 0}));
    writer.Close();
    EXPECT_EQ(failures.size(), 1u);
}

// Close waits for no disk: the closed file keeps its place in the pending list until the
// disk has taken its lines, and a failure then is told as one after the close.
TEST_F(LogFileTest, ClosedFileTakesItsLastLinesWithoutHoldingUpClose) {
    const auto path = folder / "run.csv";
    StallingDisk disk;
    std::vector<bool> failedAfterClose;
    LogWriter writer([&](const std::filesystem::path&, const std::string&, bool afterClose) {
        failedAfterClose.push_back(afterClose);
    });
    writer.WriteOnOwnThread(true);
    writer.SetLineWrite(disk.Write());
    ASSERT_FALSE(writer.Create(path));
    std::vector<std::uint8_t> expected;
    for (int stamp = 0; stamp < 3; ++stamp) {
        auto line = FormatLogLine(stamp, {stamp, 0, 0});
        expected.insert(expected.end(), line.begin(), line.end());
        writer.Queue(std::move(line));
    }
    ASSERT_TRUE(disk.AwaitStall());
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    const auto pending = writer.PendingClosedFiles();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].path, path);
    EXPECT_EQ(pending[0].lines, 3u);

    writer.SetLineWrite(
        [](LogFile&, std::span<const std::uint8_t>) -> FileError { return "no room"; });
    ASSERT_FALSE(writer.Create(folder / "next.csv"));
    writer.Queue(FormatLogLine(9, {0, 0, 0}));
    disk.Release();
    writer.Flush();
    EXPECT_EQ(FileBytes(path), expected);
    EXPECT_TRUE(writer.PendingClosedFiles().empty());
    EXPECT_EQ(failedAfterClose, std::vector<bool>{false}) << "only the open file failed";
    writer.Close();
}

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& lines) {
    std::vector<std::uint8_t> bytes;
    for (const auto& line : lines) bytes.insert(bytes.end(), line.begin(), line.end());
    return bytes;
}

// Emptying a file under a closed writer that still has lines for it would tear both
// recordings: the old lines land at their old places among the new ones, and a failing old
// line cuts the file back to the old length. A new file of that name, by any of its names,
// waits until the old one is done.
TEST_F(LogFileTest, FileStillTakingItsLastLinesIsNotCreatedAnewByAnyName) {
    const auto path = folder / "run.csv";
    std::vector<std::filesystem::path> names = {path, folder / "." / "run.csv"};
    // Windows lets only some users make a link, and Wine none at all.
    std::error_code noLink;
    std::filesystem::create_symlink(path.filename(), folder / "link.csv", noLink);
    if (!noLink) names.push_back(folder / "link.csv");
    StallingDisk disk;
    std::vector<std::string> failures;
    LogWriter writer([&](const std::filesystem::path& failed, const std::string& reason, bool) {
        failures.push_back(failed.string() + ": " + reason);
    });
    writer.WriteOnOwnThread(true);
    writer.SetLineWrite(disk.Write());
    ASSERT_FALSE(writer.Create(path));
    const std::vector<std::vector<std::uint8_t>> old = {FormatLogLine(1, {1, 0, 0}),
                                                        FormatLogLine(2, {2, 0, 0})};
    for (const auto& line : old) writer.Queue(line);
    ASSERT_TRUE(disk.AwaitStall());
    writer.Close();

    for (const auto& name : names) {
        const FileError refused = writer.Create(name);
        ASSERT_TRUE(refused) << name;
        EXPECT_NE(refused->find("the last 2 lines of the recording before"), std::string::npos)
            << *refused;
        EXPECT_FALSE(writer.IsOpen());
        writer.Queue(FormatLogLine(9, {9, 9, 9}));
    }
    disk.Release();
    writer.Flush();
    EXPECT_EQ(FileBytes(path), Joined(old));

    ASSERT_FALSE(writer.Create(names.back())) << "done with its lines, the file is free again";
    writer.Queue(FormatLogLine(3, {3, 0, 0}));
    writer.Close();
    writer.Flush();
    EXPECT_EQ(FileBytes(path), FormatLogLine(3, {3, 0, 0}));
    EXPECT_TRUE(failures.empty());
}

// The thread is asked for before the file is emptied: a system out of threads leaves the
// file as it was, and the caller hears why instead of catching an exception.
TEST_F(LogFileTest, WriterWhoseThreadCannotStartSaysSoAndLeavesTheFileAsItWas) {
    const auto path = folder / "run.csv";
    std::ofstream(path) << "earlier recording";
    LogWriter writer([](const std::filesystem::path&, const std::string&, bool) {});
    writer.WriteOnOwnThread(true);
    writer.SetThreadStart([](const std::function<void()>&) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    FileError refused;
    EXPECT_NO_THROW(refused = writer.Create(path));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              "no thread can be started to write it (" +
                  std::make_error_code(std::errc::resource_unavailable_try_again).message() + ")");
    EXPECT_FALSE(writer.IsOpen());
    const auto bytes = FileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "earlier recording");
}

// A disk that takes nothing for minutes is given a bounded number of lines: then the file
// takes no more, which is told once, and the lines held are still written.
TEST_F(LogFileTest, StalledDiskIsGivenABoundedNumberOfLinesAndThenNoMore) {
    const auto path = folder / "run.csv";
    StallingDisk disk;
    std::vector<std::string> failures;
    std::vector<bool> failedAfterClose;
    LogWriter writer(
        [&](const std::filesystem::path& failed, const std::string& reason, bool afterClose) {
            failures.push_back(failed.string() + ": " + reason);
            failedAfterClose.push_back(afterClose);
        });
    writer.WriteOnOwnThread(true);
    writer.SetLineWrite(disk.Write());
    ASSERT_FALSE(writer.Create(path));
    const auto line = FormatLogLine(1700000000, {250, -3, 12});
    writer.Queue(line);
    ASSERT_TRUE(disk.AwaitStall());
    for (std::size_t i = 1; i < kMostWaitingLogLines; ++i) writer.Queue(line);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(writer.IsOpen());

    writer.Queue(line);
    writer.Queue(line);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], path.string() + ": the disk has not taken the last " +
                               std::to_string(kMostWaitingLogLines) +
                               " lines, which are still written as it takes them");
    EXPECT_EQ(failedAfterClose, std::vector<bool>{false}) << "the open file stops recording";
    EXPECT_FALSE(writer.IsOpen());

    disk.Release();
    writer.Close();
    writer.Flush();
    EXPECT_EQ(FileBytes(path).size(), kMostWaitingLogLines * line.size());
    EXPECT_EQ(failures.size(), 1u);
}

}  // namespace
}  // namespace tiltrix::sampling
