#include <csignal>

#include "tools/tiltrix/interrupts.h"

namespace tiltrix::cli {
namespace {

extern "C" void OnInterrupt(int signal) {
    if (CountInterrupt()) return;
    // As if no handler were there: the shell sees the program end by the signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

InterruptHandling::InterruptHandling() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away shows as EPIPE on the next write, so that the command ends
    // its work (a module's run, a recording) in order instead of being killed in the middle.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit fails the write that would pass it (EFBIG), as a full disk does, so
    // that a line cut off there is taken back and said instead of the program being killed
    // in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
}

// The handlers stay: an interrupt while the program unwinds is still answered.
InterruptHandling::~InterruptHandling() = default;

}  // namespace tiltrix::cli
