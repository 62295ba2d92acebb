/*
 * Answers the console questions through POSIX calls; the UTF-8 console object has nothing to set
 * up or restore here.
 */
#include "tools/tiltrix/console.h"

#include <unistd.h>

#include <climits>

namespace tiltrix::cli {

std::string SystemHostName() {
    // Zeroed, with the last byte withheld from gethostname, so a name cut short still ends in a
    // null.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
    return name;
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace tiltrix::cli
