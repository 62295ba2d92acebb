#include "tools/tiltrix/console.h"

#include "platform/windows/windows_api.h"

namespace tiltrix::cli {

std::string SystemHostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 256] = {};
    DWORD length = sizeof name / sizeof name[0];
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &length) || length == 0) {
        return "unknown";
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0) return "unknown";
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), utf8.data(), bytes, nullptr,
                        nullptr);
    return utf8;
}

bool StandardErrorIsTerminal() {
    // A console answers for its mode; a pipe, a file or the NUL device does not.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

Utf8Console::Utf8Console() : previousCodePage_(GetConsoleOutputCP()) {
    // Without a console (output into a pipe or file) there is nothing to set or restore.
    if (previousCodePage_ != 0 && previousCodePage_ != CP_UTF8) SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
    if (previousCodePage_ != 0 && previousCodePage_ != CP_UTF8) {
        SetConsoleOutputCP(previousCodePage_);
    }
}

}  // namespace tiltrix::cli
