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

std::atomic<bool> interrupted{false};
std::atomic<tiltrix::sampling::Sampler*> runningSampler{nullptr};
static_assert(std::atomic<tiltrix::sampling::Sampler*>::is_always_lock_free);

extern "C" void OnInterrupt(int /*signal*/) {
    interrupted = true;
    // A recording ends before its next tick rather than after its whole run.
    if (tiltrix::sampling::Sampler* sampler = runningSampler.load()) sampler->RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tiltrix;
    // A watch or a recording ends at Ctrl+C after the run under way; a second one ends the
    // program at once.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away shows as EPIPE on the next write, so that the command ends
    // its work (a module's run, a recording) in order instead of being killed in the middle.
    std::signal(SIGPIPE, SIG_IGN);

    hid::SystemHidHost host;
    SystemClock clock;
    // Standard output without a buffer in between: a failed write is seen at its own line.
    cli::DescriptorOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    cli::CliContext context(host, clock, out, std::cerr);
    context.progress = ::isatty(STDERR_FILENO) == 1;
    context.keepRunning = [] { return !interrupted.load(); };
    context.announceSampler = [](sampling::Sampler* sampler) { runningSampler.store(sampler); };
    return cli::RunTiltrix({argv + 1, argv + argc}, context);
}
