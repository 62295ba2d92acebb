/*
 * Runs the server in a forked child while the starting process waits at a pipe. The child writes
 * either the reason it cannot start or kReady; the parent collects this in AwaitReport and lets
 * FinishStart judge it. Signals reach the server through one shared pointer, which StopOnSignals
 * sets and StopOnSignalsEnd clears.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_limits.h"
#include "tools/tiltrix-sim/serve_steps.h"
#include "tools/tiltrix-sim/tool_messages.h"

namespace tiltrix::simtool {
namespace {

// A signal handler gets no context of its own, so the server to stop has to be found through a
// global.
std::atomic<sim::SimServer*> signalledServer{nullptr};

extern "C" void StopOnSignal(int) {
    if (auto* server = signalledServer.load()) server->RequestStop();
}

void WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    // A write may take only part of the text or be interrupted, so the loop goes on from what was
    // written. Any other failure ends it silently.
    while (written < text.size()) {
        const ssize_t got = ::write(fd, text.data() + written, text.size() - written);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        written += static_cast<std::size_t>(got);
    }
}

void DetachStandardStreams() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, stream);
    ::close(null);
}

// In the background process: serves, after telling `report` how the start went.
int ServeDetached(const ServeOptions& options, int report) {
    ::setsid();
    // Keeps the server from holding on to the directory it was started in. It runs on if this
    // fails.
    [[maybe_unused]] const int atRoot = ::chdir("/");
    sim::SimServer server;
    if (const auto refusal = Prepare(server, options)) {
        WriteAll(report, *refusal);
        return kExitFailure;
    }
    // Still on the standard error of whoever started it.
    ReportDetour(server);
    // Done before kReady is sent: a script reading the output of start through a pipe would
    // otherwise wait until the server ends.
    DetachStandardStreams();
    StopOnSignals(server);
    WriteAll(report, kReady);
    ::close(report);
    server.Run();
    StopOnSignalsEnd();
    return kExitSuccess;
}

// What the background process reported, up to its end or the time limit; nothing when
// it said nothing in time.
std::optional<std::string> AwaitReport(int report) {
    const served::Deadline deadline = served::DeadlineAfter(served::kStartLimit);
    std::string text;
    for (;;) {
        pollfd watched{report, POLLIN, 0};
        // The deadline is fixed once, so interruptions and partial reports do not lengthen the
        // wait.
        const int ready = ::poll(&watched, 1, served::PollTimeoutUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t got = ::read(report, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // The pipe has ended or failed. Empty text means the child ended without a word, which
        // FinishStart tells apart from a timeout.
        if (got <= 0) return text;
        text.append(chunk, static_cast<std::size_t>(got));
        if (text == kReady) return text;
    }
}

}  // namespace

void StopOnSignals(sim::SimServer& server) {
    // Set before the handlers are installed, so a signal arriving in between finds the server.
    signalledServer.store(&server);
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void StopOnSignalsEnd() {
    // The handlers stay installed but do nothing from here on. This must run before the server is
    // destroyed.
    signalledServer.store(nullptr);
}

int StartInBackground(const ServeOptions& options) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        Complain("cannot start the server: no pipe");
        return kExitFailure;
    }
    // Text still buffered would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        Complain("cannot start the server: fork failed");
        return kExitFailure;
    }
    if (child == 0) {
        ::close(report[0]);
        return ServeDetached(options, report[1]);
    }
    ::close(report[1]);
    // Works only because the parent has closed its own writing end; otherwise the pipe would not
    // end when the child does.
    const auto reported = AwaitReport(report[0]);
    ::close(report[0]);
    return FinishStart(options, reported);
}

// The background server is the forked child, which never comes this way.
std::optional<int> ServeIfBackground(const ServeOptions&) {
    return std::nullopt;
}

}  // namespace tiltrix::simtool
