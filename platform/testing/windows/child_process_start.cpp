/*
 * The Windows half of ChildProcess: starts a program with its outputs on two pipes, reads them,
 * and waits for or terminates it. StartProcess joins the words into one quoted command line,
 * creates inheritable pipe ends, and closes its own copies of the child's ends once the process is
 * made. The process and read handles it returns stay open until ReleaseProcess and CloseReadEnd.
 */
#include "platform/testing/child_process_start.h"

#include <mutex>

#include "platform/hid/utf8_to_utf16.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::test_support::detail {
namespace {

// What a program's own C library splits back into the same words: quotes around a word
// with blanks or quotes, backslashes doubled only before a quote.
std::wstring QuotedWord(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote: two
        // backslashes and a quote become five backslashes and a quote. Before any other character
        // the count stays as it was.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Trailing backslashes now stand before the closing quote, so they are doubled too; a single
    // one would escape that quote and run the word into the next.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring Wide(const std::string& utf8) {
    // wchar_t holds one UTF-16 unit on Windows, so the units are copied one for one.
    const std::u16string wide = hid::Utf16FromUtf8(utf8);
    return std::wstring(wide.begin(), wide.end());
}

HANDLE AsHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// Inheritable ends are made and handed over one start at a time, so that no other child
// started meanwhile keeps a copy that holds a pipe open.
std::mutex starting;

}  // namespace

std::optional<StartedProcess> StartProcess(const std::string& program,
                                           const std::vector<std::string>& arguments) {
    std::wstring commandLine = QuotedWord(Wide(program));
    for (const auto& argument : arguments) commandLine += L" " + QuotedWord(Wide(argument));

    std::lock_guard lock(starting);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    HANDLE errorsRead = nullptr;
    HANDLE errorsWrite = nullptr;
    if (!CreatePipe(&outputRead, &outputWrite, &inherited, 0)) return std::nullopt;
    if (!CreatePipe(&errorsRead, &errorsWrite, &inherited, 0)) {
        CloseHandle(outputRead);
        CloseHandle(outputWrite);
        return std::nullopt;
    }
    // Only the write ends are for the child; the read ends stay with this process.
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errorsRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = outputWrite;
    startup.hStdError = errorsWrite;
    PROCESS_INFORMATION started{};
    // With no application name, Windows takes the program from the first word of the command line.
    // CreateProcessW may write into that buffer, so it has to be a modifiable string.
    const BOOL created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &started);
    // As long as this process held a write end, the pipe would never report its end and ReadSome
    // would block for good.
    CloseHandle(outputWrite);
    CloseHandle(errorsWrite);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!created) {
        CloseHandle(outputRead);
        CloseHandle(errorsRead);
        return std::nullopt;
    }
    CloseHandle(started.hThread);
    return StartedProcess{static_cast<std::int64_t>(started.dwProcessId),
                          reinterpret_cast<std::intptr_t>(started.hProcess),
                          reinterpret_cast<std::intptr_t>(outputRead),
                          reinterpret_cast<std::intptr_t>(errorsRead)};
}

std::size_t ReadSome(std::intptr_t end, char* buffer, std::size_t size) {
    DWORD got = 0;
    // ReadFile fails once the last write end is closed, which becomes the 0 that ends ReadToEnd.
    if (!ReadFile(AsHandle(end), buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
    return got;
}

void CloseReadEnd(std::intptr_t end) {
    CloseHandle(AsHandle(end));
}

ProcessEnding AwaitEnd(std::intptr_t process) {
    WaitForSingleObject(AsHandle(process), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(AsHandle(process), &code)) return {};
    return {true, static_cast<int>(code)};
}

void ReleaseProcess(std::intptr_t process) {
    CloseHandle(AsHandle(process));
}

void KillProcess(std::intptr_t process) {
    // The 1 becomes the exit code that AwaitEnd reads back as the status.
    TerminateProcess(AsHandle(process), 1);
}

}  // namespace tiltrix::test_support::detail
