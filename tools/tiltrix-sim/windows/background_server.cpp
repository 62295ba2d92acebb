/*
 * Starts the simulated server in a detached process and learns over a named pipe how that start
 * went. StartInBackground creates the pipe, leaves its name in the environment, runs the same
 * program with the same options and passes what AwaitReport read on to FinishStart. In the new
 * process ServeIfBackground finds the name, prepares the server, writes kReady or the refusal, and
 * then runs until it is stopped. The pipe must exist before the process does, and StopOnSignals
 * and StopOnSignalsEnd must enclose Run, because the console handler reaches the server through
 * one shared pointer.
 */
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/windows/unique_handle.h"
#include "platform/windows/windows_api.h"
#include "tools/tiltrix-sim/serve_steps.h"
#include "tools/tiltrix-sim/tool_messages.h"

namespace tiltrix::simtool {
namespace {

using served::UniqueHandle;

// Names the pipe on which a server started by `start` reports how its start went. Only
// `start` sets it, for the one process it starts.
constexpr wchar_t kReportVariable[] = L"TILTRIX_SIM_START_REPORT";
constexpr DWORD kReportBufferSize = 4096;
constexpr std::size_t kMaxReport = 4096;

// Atomic because Windows calls the console handler on a thread of its own. Null while no server is
// to be stopped.
std::atomic<sim::SimServer*> signalledServer{nullptr};

// With no server to stop, FALSE passes the event on to the next handler, which by default ends the
// process.
BOOL WINAPI StopOnConsoleEvent(DWORD) {
    auto* server = signalledServer.load();
    if (server == nullptr) return FALSE;
    server->RequestStop();
    return TRUE;
}

// One argument as the C runtime's parser of the command line takes it back.
std::wstring Quoted(const std::string& argument) {
    std::wstring quoted = L"\"";
    // Backslashes are held back until the next character shows what they mean, since they are
    // literal unless a quote follows. So a\b stays as it is, a\"b gets three backslashes before
    // its quote (1 * 2 + 1), and a trailing one is doubled so that it does not escape the closing
    // quote.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, L'\\');
        backslashes = 0;
        // Through unsigned char, so that a byte such as 0xE9 becomes 0x00E9 and is not
        // sign-extended.
        quoted += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring ServeCommandLine(const std::wstring& program, const ServeOptions& options) {
    std::vector<std::string> words{"serve", "--modules", std::to_string(options.modules)};
    for (const auto& serial : options.serials) {
        words.push_back("--serial");
        words.push_back(serial);
    }
    if (options.pointrix) words.push_back("--pointrix");
    std::wstring line = L"\"" + program + L"\"";
    for (const auto& word : words) line += L" " + Quoted(word);
    return line;
}

std::wstring OwnProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A result equal to the size means the path was cut off, so the buffer doubles, from 260
        // to 520 characters and so on, until it fits.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Waits for `waited` or for the process to end, until `deadline`; true for `waited`.
bool AwaitOrEnd(HANDLE waited, HANDLE process, served::Deadline deadline) {
    // When both are signalled the wait reports the lower index, so `waited` comes first: an
    // operation that completed counts even if the process has ended.
    const std::array<HANDLE, 2> handles{waited, process};
    const DWORD result = ::WaitForMultipleObjects(
        2, handles.data(), FALSE, static_cast<DWORD>(served::PollTimeoutUntil(deadline)));
    return result == WAIT_OBJECT_0;
}

// What the started process reported on `pipe`, up to its end or the time limit; nothing
// when it said nothing in time.
std::optional<std::string> AwaitReport(HANDLE pipe, HANDLE process, DWORD processId) {
    const served::Deadline deadline = served::DeadlineAfter(served::kStartLimit);
    const UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.IsOpen()) return std::nullopt;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    // Until the operation is over the system may still write to `overlapped` and the read buffer,
    // which lie on this stack. So it is cancelled and its end awaited before any return.
    const auto settle = [&] {
        ::CancelIoEx(pipe, &overlapped);
        DWORD moved = 0;
        ::GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
    };
    if (!::ConnectNamedPipe(pipe, &overlapped)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            if (!AwaitOrEnd(event.Get(), process, deadline)) {
                settle();
                // Ended before it reported: it said nothing, which is a report too.
                if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return std::string();
                return std::nullopt;
            }
            DWORD moved = 0;
            if (!::GetOverlappedResult(pipe, &overlapped, &moved, FALSE)) return std::string();
        } else if (error != ERROR_PIPE_CONNECTED) {
            return std::string();
        }
    }
    // Only the process we started may report.
    ULONG client = 0;
    if (!::GetNamedPipeClientProcessId(pipe, &client) || client != processId) return std::string();
    std::string text;
    std::array<char, 512> chunk;
    // The limit is checked before each read, so the text can pass it by most of a chunk: from 4095
    // bytes up to 4607.
    while (text.size() < kMaxReport) {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event.Get();
        ::ResetEvent(event.Get());
        DWORD got = 0;
        if (!::ReadFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), nullptr,
                        &overlapped)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_IO_PENDING) return text;
            // The wait also gives up when the process ends. The second look at the event keeps a
            // read that completed in that moment.
            if (!AwaitOrEnd(event.Get(), process, deadline) &&
                ::WaitForSingleObject(event.Get(), 0) != WAIT_OBJECT_0) {
                settle();
                if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return text;
                return std::nullopt;
            }
        }
        if (!::GetOverlappedResult(pipe, &overlapped, &got, FALSE)) return text;
        text.append(chunk.data(), got);
        // kReady ends the wait at once, while a refusal is read until the server closes its end
        // and a read fails.
        if (text == kReady) return text;
    }
    return text;
}

void WriteReport(HANDLE report, const std::string& text) {
    DWORD written = 0;
    ::WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void StopOnSignals(sim::SimServer& server) {
    signalledServer.store(&server);
    ::SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE);
}

void StopOnSignalsEnd() {
    signalledServer.store(nullptr);
    ::SetConsoleCtrlHandler(StopOnConsoleEvent, FALSE);
}

int StartInBackground(const ServeOptions& options) {
    const std::wstring program = OwnProgram();
    const std::wstring reportName = L"\\\\.\\pipe\\tiltrix-sim-start-" +
                                    std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(::GetTickCount64());
    // Inbound only, as the server just writes. FILE_FLAG_FIRST_PIPE_INSTANCE makes the creation
    // fail if the name is already in use.
    const UniqueHandle report(::CreateNamedPipeW(
        reportName.c_str(),
        PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        kReportBufferSize, 0, nullptr));
    if (program.empty() || !report.IsOpen()) {
        Complain("cannot start the server: no pipe");
        return kExitFailure;
    }
    std::wstring commandLine = ServeCommandLine(program, options);
    // The server keeps no folder of the caller's in use.
    std::wstring folder(MAX_PATH, L'\0');
    const UINT folderLength =
        ::GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    // The call gives 0 on failure and the needed size when the buffer is too small. Both leave the
    // name empty, and the server then starts in the caller's folder.
    folder.resize(folderLength < folder.size() ? folderLength : 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Handed over in the environment, which the new process alone inherits from here.
    ::SetEnvironmentVariableW(kReportVariable, reportName.c_str());
    const BOOL created =
        ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                         DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &started);
    ::SetEnvironmentVariableW(kReportVariable, nullptr);
    if (!created) {
        Complain("cannot start the server (error " + std::to_string(::GetLastError()) + ")");
        return kExitFailure;
    }
    // Held until the report is in: an open process handle keeps the process id, which AwaitReport
    // compares, from being given to another process.
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    return FinishStart(options, AwaitReport(report.Get(), process.Get(), started.dwProcessId));
}

// Gives nothing when this process was not started by StartInBackground, so that the caller goes on
// as usual. Otherwise it returns only once the server has stopped or was refused.
std::optional<int> ServeIfBackground(const ServeOptions& options) {
    std::array<wchar_t, 256> name{};
    const DWORD length =
        ::GetEnvironmentVariableW(kReportVariable, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0 || length >= name.size()) return std::nullopt;
    ::SetEnvironmentVariableW(kReportVariable, nullptr);
    UniqueHandle report(
        ::CreateFileW(name.data(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    sim::SimServer server;
    if (const auto refusal = Prepare(server, options)) {
        WriteReport(report.Get(), *refusal);
        return kExitFailure;
    }
    // Reported only after Prepare succeeded, so that the starter does not hear kReady from a
    // server that was refused.
    WriteReport(report.Get(), kReady);
    report.Reset();
    StopOnSignals(server);
    server.Run();
    StopOnSignalsEnd();
    return kExitSuccess;
}

}  // namespace tiltrix::simtool
