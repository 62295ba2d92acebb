#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"

namespace tiltrix::test_support::detail {

// What the system's half of ChildProcess works on: a process id or handle, and the read
// ends of its standard output and error, as integers so that both systems fit.
struct StartedProcess {
    std::int64_t id = -1;
    std::intptr_t process = -1;
    std::intptr_t output = -1;
    std::intptr_t errors = -1;
};

std::optional<StartedProcess> StartProcess(const std::string& program,
                                           const std::vector<std::string>& arguments);
// Blocks until bytes come; 0 when the other end has closed.
std::size_t ReadSome(std::intptr_t end, char* buffer, std::size_t size);
void CloseReadEnd(std::intptr_t end);
// Blocks until the process has ended; it stays known to the system (its id not given to
// another) until released.
ProcessEnding AwaitEnd(std::intptr_t process);
void ReleaseProcess(std::intptr_t process);
void KillProcess(std::intptr_t process);
#ifndef _WIN32
void InterruptProcess(std::intptr_t process);
#endif

}  // namespace tiltrix::test_support::detail
