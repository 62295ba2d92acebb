// tiltrix: the suite's work from the command line.
#include <iostream>

#include "platform/clock.h"
#include "platform/hid/system_hid_host.h"
#include "tools/tiltrix/console.h"
#include "tools/tiltrix/descriptor_output.h"
#include "tools/tiltrix/interrupts.h"
#include "tools/tiltrix/tiltrix_cli.h"

namespace {

// Where the C library has its standard output.
constexpr int kStandardOutputDescriptor = 1;

}  // namespace

int main(int argc, char** argv) {
    using namespace tiltrix;
    const cli::InterruptHandling interrupts;
    const cli::Utf8Console console;

    hid::SystemHidHost host;
    SystemClock clock;
    // Standard output without a buffer in between: a failed write is seen at its own line.
    cli::DescriptorOutput standardOutput(kStandardOutputDescriptor);
    std::ostream out(&standardOutput);
    cli::CliContext context(host, clock, out, std::cerr);
    context.progress = cli::StandardErrorIsTerminal();
    context.keepRunning = [] { return cli::InterruptCount() == 0; };
    context.interrupts = [] { return cli::InterruptCount(); };
    context.answerInterrupts = [](int count) { cli::AnswerInterrupts(count); };
    context.announceSampler = [](sampling::Sampler* sampler) { cli::AnnounceSampler(sampler); };
    return cli::RunTiltrix({argv + 1, argv + argc}, context);
}
