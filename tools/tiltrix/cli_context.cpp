#include "tools/tiltrix/cli_context.h"

#include <unistd.h>

#include <climits>

namespace tiltrix::cli {

std::string SystemHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
    return name;
}

void CliContext::Out(const std::string& line) {
    std::lock_guard lock(mutex_);
    out_ << line << '\n' << std::flush;
}

void CliContext::OutBytes(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    out_ << bytes << std::flush;
}

void CliContext::Error(const std::string& line) {
    std::lock_guard lock(mutex_);
    err_ << "tiltrix: " << line << '\n' << std::flush;
}

void CliContext::Note(const std::string& line) {
    std::lock_guard lock(mutex_);
    err_ << line << '\n' << std::flush;
}

void CliContext::Progress(const std::string& line) {
    if (!progress) return;
    std::lock_guard lock(mutex_);
    err_ << line << '\n' << std::flush;
}

}  // namespace tiltrix::cli
