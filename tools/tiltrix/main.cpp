// tiltrix: the suite's work from the command line.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "platform/clock.h"
#include "platform/hid/system_hid_host.h"
#include "sampling/sampler.h"
#include "tools/tiltrix/descriptor_output.h"
#include "tools/tiltrix/tiltrix_cli.h"

namespace {

std::atomic<int> interruptCount{0};
// How many interrupts the running command answers itself; the next one ends the program.
std::atomic<int> interruptsAnswered{1};
std::atomic<tiltrix::sampling::Sampler*> runningSampler{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<tiltrix::sampling::Sampler*>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
    const int count = interruptCount.fetch_add(1) + 1;
    // A recording ends before its next tick rather than after its whole run.
    if (tiltrix::sampling::Sampler* sampler = runningSampler.load()) sampler->RequestStop();
    if (count > interruptsAnswered.load()) {
        // As if no handler were there: the shell sees the program end by the signal.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tiltrix;
    // A recording ends at Ctrl+C after its tick, a program run is finished (or, at a second
    // Ctrl+C, aborted); an interrupt beyond what the command answers ends the program at once.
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

    hid::SystemHidHost host;
    SystemClock clock;
    // Standard output without a buffer in between: a failed write is seen at its own line.
    cli::DescriptorOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    cli::CliContext context(host, clock, out, std::cerr);
    context.progress = ::isatty(STDERR_FILENO) == 1;
    context.keepRunning = [] { return interruptCount.load() == 0; };
    context.interrupts = [] { return interruptCount.load(); };
    context.answerInterrupts = [](int count) { interruptsAnswered.store(count); };
    context.announceSampler = [](sampling::Sampler* sampler) { runningSampler.store(sampler); };
    return cli::RunTiltrix({argv + 1, argv + argc}, context);
}
