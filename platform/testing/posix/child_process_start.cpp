/*
 * The POSIX half of ChildProcess: starts a program with fork and execv on two pipes, reads them,
 * and waits for, signals and reaps the process. Here the process id also serves as the process
 * value. AwaitEnd must come before ReleaseProcess, which does the actual reaping.
 */
#include "platform/testing/child_process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tiltrix::test_support::detail {

std::optional<StartedProcess> StartProcess(const std::string& program,
                                           const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Made before the fork: the child of a threaded process may only make system calls.
    std::vector<char*> argv;
    // These pointers lead into `words`, which must not change from here until execv.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int output[2];
    int errors[2];
    // Close-on-exec keeps the pipe ends out of other programs started meanwhile; the copies dup2
    // makes on the standard descriptors lack the flag and survive execv.
    if (::pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ::close(output[0]);
        ::close(output[1]);
        return std::nullopt;
    }
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    // A program that cannot be executed ends the child with 127, so StartProcess still succeeds
    // and the failure shows in the exit status.
    if (child == 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(errors[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(nothing);
    ::close(output[1]);
    ::close(errors[1]);
    if (child < 0) {
        ::close(output[0]);
        ::close(errors[0]);
        return std::nullopt;
    }
    return StartedProcess{child, child, output[0], errors[0]};
}

std::size_t ReadSome(std::intptr_t end, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(end), buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;
    }
}

void CloseReadEnd(std::intptr_t end) {
    ::close(static_cast<int>(end));
}

ProcessEnding AwaitEnd(std::intptr_t process) {
    siginfo_t info{};
    // WNOWAIT leaves the ended process unreaped, which keeps its id reserved until ReleaseProcess.
    while (::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) return {};
    }
    if (info.si_code == CLD_EXITED) return {true, info.si_status};
    return {false, info.si_status};
}

void ReleaseProcess(std::intptr_t process) {
    ::waitpid(static_cast<pid_t>(process), nullptr, 0);
}

void KillProcess(std::intptr_t process) {
    ::kill(static_cast<pid_t>(process), SIGKILL);
}

void InterruptProcess(std::intptr_t process) {
    ::kill(static_cast<pid_t>(process), SIGINT);
}

}  // namespace tiltrix::test_support::detail
