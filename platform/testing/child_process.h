#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tiltrix::test_support {

struct ProcessEnding {
    // Ended by itself: not killed by a signal (on Windows, not ended by this test).
    bool exited = false;
    // Its exit status when it exited, else the signal that ended it.
    int status = -1;
};

// A program a test runs as a user's shell would, its standard output and error read as
// they come and its standard input empty. Killed when it goes, if it still runs.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const;
    // Its process id, as the system and the program itself see it.
    std::int64_t Id() const;

    // Until `done` holds for the standard output so far; false at the limit or when the
    // output ends first.
    bool AwaitOutput(const std::function<bool(const std::string&)>& done,
                     std::chrono::milliseconds limit);
    // Until it has ended and both outputs are closed; nothing at the limit.
    std::optional<ProcessEnding> Wait(std::chrono::milliseconds limit);
    // Ends it as a crash would.
    void Kill();
#ifndef _WIN32
    // Ctrl+C from the terminal: SIGINT.
    void Interrupt();
#endif

    std::string Output() const;
    std::string Errors() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace tiltrix::test_support
