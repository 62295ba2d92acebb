#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_clock.h"
#include "regmodel/config_file_writer.h"
#include "sampling/tick_waiter.h"
#include "simulator/simulated_hid_host.h"
#include "tools/tiltrix/tiltrix_cli.h"

namespace tiltrix::cli {

// A file's bytes as they are on disk.
inline std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// How often `part` occurs in `text`.
inline std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Ticks of a recording run on the test's own thread: each wait is a sleep of the test clock
// up to the deadline, so the clock's sleep observer sees every tick before its read.
class SleepingTickWaiter final : public sampling::TickWaiter {
public:
    explicit SleepingTickWaiter(Clock& clock) : clock_(clock) {}

    bool WaitUntil(Clock::Duration deadline) override {
        if (interrupted_.load()) return false;
        const Clock::Duration now = clock_.Now();
        if (deadline > now) clock_.Sleep(deadline - now);
        return !interrupted_.load();
    }
    void Interrupt() override { interrupted_.store(true); }
    void Reset() override { interrupted_.store(false); }

private:
    Clock& clock_;
    std::atomic<bool> interrupted_{false};
};

// A folder of the test's own for the files it hands the programs, removed at its end. Not
// the simulator's runtime place: on Windows that is a pipe's name.
class ScratchFolder {
public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("tiltrix-scratch-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// tiltrix run in this process on simulated modules and the test clock.
class TiltrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory =
            std::filesystem::temp_directory_path() /
            ("tiltrix-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    int Run(const std::vector<std::string>& arguments) {
        out.str("");
        err.str("");
        CliContext context(host, clock, output ? *output : out, err);
        context.progress = progress;
        // As the program's signal handler has it: an interrupt stops what asks between steps.
        context.keepRunning = [this] { return interrupts.load() == 0 && keepRunning(); };
        context.interrupts = [this] { return interrupts.load(); };
        context.answerInterrupts = [this](int count) { answeredInterrupts.push_back(count); };
        context.hostName = [this] { return hostName; };
        context.announceSampler = [this](sampling::Sampler* sampler) { runningSampler = sampler; };
        context.SetTickWaiter(tickWaiter);
        if (startThread) context.startThread = startThread;
        return RunTiltrix(arguments, context);
    }
    std::vector<std::string> OutLines() const { return Lines(out.str()); }
    static std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }
    std::vector<sim::WireRecord> Sent() const { return host.Wire(sim::WireDirection::Out); }
    // A project file as the register tool writes it.
    std::string WriteConfig(const std::string& name, const std::vector<std::uint8_t>& values) {
        RegisterImage image{};
        std::copy(values.begin(), values.end(), image.begin() + 2);
        const auto path = directory / name;
        SaveConfigFile(path, image);
        return path.string();
    }
    std::string PathOf(const std::string& name) const { return (directory / name).string(); }
    // A file of UTF-16LE text as given, lines and all.
    std::string WriteText(const std::string& name, std::u16string_view text) {
        std::string bytes;
        for (const char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        const auto path = directory / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    TestClock clock;
    sim::SimulatedHidHost host{clock};
    std::ostringstream out;
    std::ostringstream err;
    // Where standard output goes instead of `out`, when a test gives one.
    std::ostream* output = nullptr;
    bool progress = false;
    std::function<bool()> keepRunning = [] { return true; };
    // Ctrl+C as the program's signal handler counts it; workers read it while the test's
    // hooks raise it.
    std::atomic<int> interrupts{0};
    std::vector<int> answeredInterrupts;
    std::string hostName = "station-7";
    // How workers are started, when a test says.
    std::function<std::thread(std::function<void()>)> startThread;
    SleepingTickWaiter tickWaiter{clock};
    // The sampler a recording announced, as the signal handler of the program holds it.
    sampling::Sampler* runningSampler = nullptr;
    std::filesystem::path directory;
};

inline const std::vector<std::uint8_t> kProject{0x05, 0x0A, 0x00, 0x80, 0x00, 0x10,
                                                0x4A, 0x00, 0x00, 0xEC, 0x80};

}  // namespace tiltrix::cli
