#include "simulator/server/tests/sim_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/posix/socket_directory.h"
#include "platform/hid/served/served_protocol.h"

namespace tiltrix::sim::test_support {
namespace {

std::vector<char*> ArgumentVector(std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> vector{program.data()};
    for (const auto& argument : arguments) vector.push_back(const_cast<char*>(argument.c_str()));
    vector.push_back(nullptr);
    return vector;
}

// In a forked child: only async-signal-safe calls until exec.
[[noreturn]] void Exec(const std::vector<char*>& vector) {
    ::execv(vector[0], vector.data());
    ::_exit(127);
}

int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RuntimeDirectory::RuntimeDirectory() {
    if (const char* old = std::getenv(served::kRuntimeDirectoryVariable)) saved_ = old;
    // Short, for the socket path's length limit; mkdtemp makes it 0700.
    char pattern[] = "/tmp/tsim-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::setenv(served::kRuntimeDirectoryVariable, path_.c_str(), 1);
}

RuntimeDirectory::~RuntimeDirectory() {
    if (saved_) {
        ::setenv(served::kRuntimeDirectoryVariable, saved_->c_str(), 1);
    } else {
        ::unsetenv(served::kRuntimeDirectoryVariable);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::int64_t OwnProcessId() {
    return ::getpid();
}

ToolRun RunTool(const std::vector<std::string>& arguments) {
    return RunProgram(TILTRIX_SIM_PROGRAM, arguments);
}

ToolRun RunProgram(std::string program, const std::vector<std::string>& arguments) {
    const auto vector = ArgumentVector(program, arguments);
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        Exec(vector);
    }
    ::close(out[1]);
    ::close(err[1]);
    ToolRun run;
    // Both streams to their end, which comes when the program (and anything it left
    // running, which detaches its streams) is done with them.
    const served::Deadline deadline = served::DeadlineAfter(kProcessLimit);
    std::array<pollfd, 2> watched{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    std::array<std::string*, 2> texts{&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const int ready =
            ::poll(watched.data(), watched.size(), served::PollTimeoutUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            char chunk[1024];
            const ssize_t got = ::read(watched[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                texts[i]->append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(watched[i].fd);
                watched[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& stream : watched) {
        if (stream.fd >= 0) ::close(stream.fd);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = open > 0 ? -1 : ExitCodeOf(status);
    return run;
}

ServeProcess::ServeProcess(const std::vector<std::string>& arguments) {
    std::vector<std::string> serve{"serve"};
    serve.insert(serve.end(), arguments.begin(), arguments.end());
    std::string program = TILTRIX_SIM_PROGRAM;
    const auto vector = ArgumentVector(program, serve);
    pid_ = ::fork();
    if (pid_ == 0) Exec(vector);
}

ServeProcess::~ServeProcess() {
    Kill();
}

void ServeProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::optional<int> ServeProcess::AwaitExit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    // A process descriptor becomes readable when the process ends, which poll can bound.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (process < 0) return std::nullopt;
    pollfd watched{process, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(process);
    if (ready != 1) return std::nullopt;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return ExitCodeOf(status);
}

std::pair<served::StreamHandle, served::StreamHandle> ConnectedPair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    return {hid::UniqueFd(ends[1]), hid::UniqueFd(ends[0])};
}

void EndSending(std::unique_ptr<served::ByteStream>& client) {
    ::shutdown(client->Descriptor(), SHUT_WR);
}

bool AwaitNotices(hid::HidHost& host, const std::function<bool()>& enough,
                  std::chrono::milliseconds limit) {
    const served::Deadline deadline = served::DeadlineAfter(limit);
    while (!enough()) {
        pollfd watched{host.DeviceChangeWaitable(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, served::PollTimeoutUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        host.ProcessDeviceChanges();
    }
    return true;
}

}  // namespace tiltrix::sim::test_support
