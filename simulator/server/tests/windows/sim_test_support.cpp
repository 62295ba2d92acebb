/*
 * Gives tests a private instance name, a connected pair of pipe ends and a bounded wait for
 * device-change notices. Names join the process id with a counter, so neither parallel test
 * programs nor threads collide. The instance name lives in the process environment, so nested
 * RuntimeDirectory objects must end in reverse order of their making, each putting back the value
 * it found.
 */
#include "simulator/server/tests/sim_test_support.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/doorbell.h"
#include "platform/hid/served/socket_location.h"
#include "platform/hid/served/windows/pipe_name.h"
#include "platform/hid/served/windows/unique_handle.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::sim::test_support {
namespace {

using served::UniqueHandle;

std::atomic<unsigned> nextName{0};

// A name no other test (nor test program) uses at the same time.
std::string UniqueName(const char* kind) {
    // In process 4120 the first call with "p" gives "p4120-0", the next "p4120-1".
    return std::string(kind) + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(nextName++);
}

void SetVariable(const char* name, const std::string& value) {
    // Both the C runtime's copy, which getenv reads, and the one new processes get.
    ::_putenv_s(name, value.c_str());
}

}  // namespace

RuntimeDirectory::RuntimeDirectory() {
    // Copied before the variable is overwritten, since getenv returns a pointer into the
    // environment's own storage.
    if (const char* old = std::getenv(served::kInstanceVariable)) saved_ = old;
    SetVariable(served::kInstanceVariable, UniqueName("t"));
    path_ = served::SocketPath();
}

RuntimeDirectory::~RuntimeDirectory() {
    SetVariable(served::kInstanceVariable, saved_.value_or(""));
}

std::pair<served::StreamHandle, served::StreamHandle> ConnectedPair() {
    const std::string name = "\\\\.\\pipe\\tiltrix-sim-test-" + UniqueName("p");
    const std::wstring wide(name.begin(), name.end());
    UniqueHandle server(::CreateNamedPipeW(
        wide.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096,
        0, nullptr));
    // A new instance takes a client without a ConnectNamedPipe call, so both ends are joined on
    // return.
    UniqueHandle client(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!server.IsOpen() || !client.IsOpen()) throw std::runtime_error("no pipe pair");
    return {std::move(server), std::move(client)};
}

void EndSending(std::unique_ptr<served::ByteStream>& client) {
    // A named pipe has no one-way shutdown, so the whole stream goes: the test can read nothing
    // from it afterwards.
    client.reset();
}

bool AwaitNotices(hid::HidHost& host, const std::function<bool()>& enough,
                  std::chrono::milliseconds limit) {
    const served::Deadline deadline = served::DeadlineAfter(limit);
    // The condition is tested before any wait, so one already met succeeds even with a limit of
    // zero. The deadline is fixed once, so a stream of notices does not extend it.
    while (!enough()) {
        const std::array<hid::NoticeWaitable, 1> watched{host.DeviceChangeWaitable()};
        if (served::WaitForAny(watched, served::PollTimeoutUntil(deadline)) != 0) return false;
        host.ProcessDeviceChanges();
    }
    return true;
}

}  // namespace tiltrix::sim::test_support
