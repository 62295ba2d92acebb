#include "simulator/server/tests/sim_test_support.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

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

namespace tiltrix::sim::test_support {
namespace {

using served::UniqueHandle;

std::atomic<unsigned> nextName{0};

// A name no other test (nor test program) uses at the same time.
std::string UniqueName(const char* kind) {
    return std::string(kind) + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(nextName++);
}

void SetVariable(const char* name, const std::string& value) {
    // Both the C runtime's copy, which getenv reads, and the one new processes get.
    ::_putenv_s(name, value.c_str());
}

// The build names the program by a path of the build machine; under Wine a POSIX path
// is reached through drive Z:.
std::wstring ProgramPath(const std::string& program) {
    std::wstring path;
    if (!program.empty() && program[0] == '/') path = L"Z:";
    for (const char c : program) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

std::wstring Quoted(const std::string& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring CommandLine(const std::wstring& program, const std::vector<std::string>& arguments) {
    std::wstring line = L"\"" + program + L"\"";
    for (const auto& argument : arguments) line += L" " + Quoted(argument);
    return line;
}

// The C runtime ends each line of text output with CR LF on Windows; the tests compare
// what was printed line by line, as on every system.
void ReadToEnd(HANDLE pipe, std::string& text) {
    std::array<char, 1024> chunk;
    DWORD got = 0;
    while (::ReadFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) &&
           got > 0) {
        text.append(chunk.data(), got);
    }
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
}

}  // namespace

RuntimeDirectory::RuntimeDirectory() {
    if (const char* old = std::getenv(served::kInstanceVariable)) saved_ = old;
    SetVariable(served::kInstanceVariable, UniqueName("t"));
    path_ = served::SocketPath();
}

RuntimeDirectory::~RuntimeDirectory() {
    SetVariable(served::kInstanceVariable, saved_.value_or(""));
}

std::int64_t OwnProcessId() {
    return ::GetCurrentProcessId();
}

ToolRun RunTool(const std::vector<std::string>& arguments) {
    return RunProgram(TILTRIX_SIM_PROGRAM, arguments);
}

ToolRun RunProgram(std::string program, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    std::array<HANDLE, 2> outEnds{};
    std::array<HANDLE, 2> errEnds{};
    if (!::CreatePipe(&outEnds[0], &outEnds[1], &inheritable, 0)) return {};
    UniqueHandle outRead(outEnds[0]);
    UniqueHandle outWrite(outEnds[1]);
    if (!::CreatePipe(&errEnds[0], &errEnds[1], &inheritable, 0)) return {};
    UniqueHandle errRead(errEnds[0]);
    UniqueHandle errWrite(errEnds[1]);
    ::SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead.Get(), HANDLE_FLAG_INHERIT, 0);

    const std::wstring path = ProgramPath(program);
    std::wstring line = CommandLine(path, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
        return {};
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    outWrite.Reset();
    errWrite.Reset();

    ToolRun run;
    std::thread outReader([&] { ReadToEnd(outRead.Get(), run.out); });
    std::thread errReader([&] { ReadToEnd(errRead.Get(), run.err); });
    const bool ended =
        ::WaitForSingleObject(process.Get(), static_cast<DWORD>(kProcessLimit.count())) ==
        WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(process.Get(), 1);
    outReader.join();
    errReader.join();
    DWORD code = 0;
    if (ended && ::GetExitCodeProcess(process.Get(), &code)) run.exitCode = static_cast<int>(code);
    return run;
}

ServeProcess::ServeProcess(const std::vector<std::string>& arguments) {
    std::vector<std::string> serve{"serve"};
    serve.insert(serve.end(), arguments.begin(), arguments.end());
    const std::wstring path = ProgramPath(TILTRIX_SIM_PROGRAM);
    std::wstring line = CommandLine(path, serve);
    // What it prints goes nowhere, but somewhere it can be written: a server without a
    // standard output ends with an error.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const UniqueHandle nowhere(::CreateFileW(L"NUL", GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                             OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nowhere.Get();
    startup.hStdError = nowhere.Get();
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                         nullptr, nullptr, &startup, &started)) {
        ::CloseHandle(started.hThread);
        process_ = started.hProcess;
    }
}

ServeProcess::~ServeProcess() {
    Kill();
}

void ServeProcess::Kill() {
    if (process_ == nullptr) return;
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, static_cast<DWORD>(kProcessLimit.count()));
    ::CloseHandle(process_);
    process_ = nullptr;
}

std::optional<int> ServeProcess::AwaitExit(std::chrono::milliseconds limit) {
    if (process_ == nullptr) return std::nullopt;
    if (::WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    ::CloseHandle(process_);
    process_ = nullptr;
    return static_cast<int>(code);
}

std::pair<served::StreamHandle, served::StreamHandle> ConnectedPair() {
    const std::string name = "\\\\.\\pipe\\tiltrix-sim-test-" + UniqueName("p");
    const std::wstring wide(name.begin(), name.end());
    UniqueHandle server(::CreateNamedPipeW(
        wide.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096,
        0, nullptr));
    UniqueHandle client(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!server.IsOpen() || !client.IsOpen()) throw std::runtime_error("no pipe pair");
    return {std::move(server), std::move(client)};
}

void EndSending(std::unique_ptr<served::ByteStream>& client) {
    client.reset();
}

bool AwaitNotices(hid::HidHost& host, const std::function<bool()>& enough,
                  std::chrono::milliseconds limit) {
    const served::Deadline deadline = served::DeadlineAfter(limit);
    while (!enough()) {
        const std::array<hid::NoticeWaitable, 1> watched{host.DeviceChangeWaitable()};
        if (served::WaitForAny(watched, served::PollTimeoutUntil(deadline)) != 0) return false;
        host.ProcessDeviceChanges();
    }
    return true;
}

}  // namespace tiltrix::sim::test_support
