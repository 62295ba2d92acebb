#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/hid_host.h"
#include "platform/hid/served/byte_stream.h"
#include "platform/hid/served/stream_handle.h"
#include "platform/testing/child_process.h"

namespace tiltrix::sim::test_support {

// Generous bounds on waits for other processes. They only keep a broken test from
// hanging; no test expects to come near them.
inline constexpr std::chrono::milliseconds kProcessLimit{20000};
inline constexpr std::chrono::milliseconds kNoticeLimit{10000};
// What counts as hanging for a call that must give up within its own limits.
inline constexpr std::chrono::milliseconds kHangBound{5000};

// A private XDG_RUNTIME_DIR of the test's own (on Windows: a private instance of the
// user's pipe), set for the test and the programs it runs, so that no test meets a
// simulator of the user's. Restored and removed at the end.
class RuntimeDirectory {
public:
    RuntimeDirectory();
    ~RuntimeDirectory();
    RuntimeDirectory(const RuntimeDirectory&) = delete;
    RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> saved_;
};

struct ToolRun {
    int exitCode = -1;  // -1: killed at the time limit, or did not end normally
    std::string out;
    std::string err;
};

// What a program printed, line by line as on every system: a Windows program's text
// output ends its lines with CR LF.
std::string AsLines(std::string text);

// Runs tiltrix-sim with `arguments` to its end.
ToolRun RunTool(const std::vector<std::string>& arguments);
// Runs another program of the suite the same way.
ToolRun RunProgram(std::string program, const std::vector<std::string>& arguments);

// `tiltrix-sim serve` with `arguments`, as a child process; killed when it goes.
class ServeProcess {
public:
    explicit ServeProcess(const std::vector<std::string>& arguments);
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    // Kills it (SIGKILL, TerminateProcess), as a crash would end it, and collects it.
    void Kill();
    // Its exit code once it ends by itself; nothing when it is still running at the limit.
    std::optional<int> AwaitExit(std::chrono::milliseconds limit = kProcessLimit);

private:
    std::unique_ptr<tiltrix::test_support::ChildProcess> process_;
};

// Watches the host's device-change descriptor and processes its notices until `enough`
// holds. False when the limit passes first.
bool AwaitNotices(hid::HidHost& host, const std::function<bool()>& enough,
                  std::chrono::milliseconds limit = kNoticeLimit);

// A client that pipelines MODULES requests (sequence 1, 2, ...) as fast as the server takes
// them, reading the answers or not, until the server hangs up, every answer came, or the
// limit passes.
struct FloodPlan {
    std::size_t requests = SIZE_MAX;  // SIZE_MAX: asks on until hung up on
    bool readsAnswers = true;
    // Requests asked and not yet answered, at most, when it reads: a client that reads as
    // it asks, with answers to that many in flight.
    std::size_t window = 1000;
    // Told the number of answers after each that arrives.
    std::function<void(std::size_t answers)> onAnswer;
};

struct FloodOutcome {
    std::size_t requestsSent = 0;
    // Answers that came as they should: OK, in the order asked. Counting stops at the first
    // that does not, which sets `strayAnswer`.
    std::size_t answersInOrder = 0;
    bool strayAnswer = false;
    bool hungUp = false;
};

FloodOutcome Flood(served::ByteStream& client, const FloodPlan& plan,
                   std::chrono::milliseconds limit = kHangBound);
#ifndef _WIN32
FloodOutcome Flood(int socket, const FloodPlan& plan, std::chrono::milliseconds limit = kHangBound);
#endif

// The two ends of a fresh connection, the server's first, as the server would have
// accepted it: a socket pair, or a named pipe instance of the test's own.
std::pair<served::StreamHandle, served::StreamHandle> ConnectedPair();
// Ends what the client sends, as a client that leaves does: shuts down its sending side
// (POSIX) or closes it (Windows, where a pipe has no half-close).
void EndSending(std::unique_ptr<served::ByteStream>& client);

}  // namespace tiltrix::sim::test_support
