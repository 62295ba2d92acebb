#pragma once

#include <string>

namespace tiltrix::cli {

// The machine's host name in UTF-8, or "unknown" when the system gives none.
std::string SystemHostName();

// Whether standard error goes to a terminal (or console) a person watches.
bool StandardErrorIsTerminal();

// The console shows what the program writes as UTF-8 while this lives; the console's own
// setting comes back afterwards, for the shell that started the program. Nothing to do
// where terminals take UTF-8 as it is.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    unsigned previousCodePage_ = 0;
};

}  // namespace tiltrix::cli
