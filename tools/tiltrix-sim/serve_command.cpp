#include "tools/tiltrix-sim/serve_command.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/socket_location.h"
#include "simulator/server/sim_server.h"
#include "tools/tiltrix-sim/tool_messages.h"

namespace tiltrix::simtool {
namespace {

// The background server tells the waiting command how its start went: this byte for
// success, or the reason it could not start.
constexpr char kReady = '\n';

std::atomic<sim::SimServer*> signalledServer{nullptr};

extern "C" void StopOnSignal(int) {
    if (auto* server = signalledServer.load()) server->RequestStop();
}

void StopOnSignals(sim::SimServer& server) {
    signalledServer.store(&server);
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// The modules first, so the first tool to connect finds them all; then the socket.
std::optional<std::string> Prepare(sim::SimServer& server, const ServeOptions& options) {
    for (std::size_t i = 0; i < options.modules; ++i) {
        const std::string serial = i < options.serials.size() ? options.serials[i] : "";
        const auto added = server.Roster().Add(serial, options.pointrix);
        if (added.refusal) return added.refusal;
    }
    return server.Start();
}

// Said once, as the server starts: a socket away from its usual place is hard to guess.
void ReportDetour(const sim::SimServer& server) {
    if (const auto& detour = server.Location().detour) Complain(*detour);
}

std::string Announcement(const sim::SimServer& server, const ServeOptions& options) {
    return "serving " + std::to_string(options.modules) + " module(s) at \"" +
           server.SocketFile().string() + "\"";
}

int Serve(const ServeOptions& options) {
    sim::SimServer server;
    if (const auto refusal = Prepare(server, options)) {
        Complain(*refusal);
        return kExitFailure;
    }
    ReportDetour(server);
    std::printf("tiltrix-sim: %s\n", Announcement(server, options).c_str());
    std::fflush(stdout);
    StopOnSignals(server);
    server.Run();
    signalledServer.store(nullptr);
    return kExitSuccess;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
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
    [[maybe_unused]] const int atRoot = ::chdir("/");
    sim::SimServer server;
    if (const auto refusal = Prepare(server, options)) {
        WriteAll(report, *refusal);
        return kExitFailure;
    }
    // Still on the standard error of whoever started it.
    ReportDetour(server);
    DetachStandardStreams();
    StopOnSignals(server);
    WriteAll(report, std::string(1, kReady));
    ::close(report);
    server.Run();
    signalledServer.store(nullptr);
    return kExitSuccess;
}

// What the background process reported, up to its end or the time limit; nothing when
// it said nothing in time.
std::optional<std::string> AwaitReport(int report) {
    const served::Deadline deadline = served::DeadlineAfter(served::kStartLimit);
    std::string text;
    for (;;) {
        pollfd watched{report, POLLIN, 0};
        const int ready = ::poll(&watched, 1, served::PollTimeoutUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t got = ::read(report, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(chunk, static_cast<std::size_t>(got));
        if (text == std::string(1, kReady)) return text;
    }
}

bool ServerAnswers() {
    const auto connection = served::ServedConnection::Open(served::SocketPath());
    return connection &&
           connection->Call(served::verb::kList, {}, served::DeadlineAfter(served::kAnswerMargin))
                   .kind == served::ServedConnection::Answer::Kind::Ok;
}

int Start(const ServeOptions& options) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        Complain("cannot start the server: no pipe");
        return kExitFailure;
    }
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
    const auto reported = AwaitReport(report[0]);
    ::close(report[0]);
    if (!reported) {
        Complain("the server did not start in time");
        return kExitFailure;
    }
    if (*reported != std::string(1, kReady)) {
        Complain(reported->empty() ? "the server ended before it could start" : *reported);
        return kExitFailure;
    }
    if (!ServerAnswers()) {
        Complain("the server started but does not answer");
        return kExitFailure;
    }
    std::printf("tiltrix-sim: started, serving %zu module(s) at \"%s\"\n", options.modules,
                served::SocketPath().c_str());
    return kExitSuccess;
}

}  // namespace

int RunServeCommand(const ServeCommand& command) {
    return command.background ? Start(command.options) : Serve(command.options);
}

}  // namespace tiltrix::simtool
