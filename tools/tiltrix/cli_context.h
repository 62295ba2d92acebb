#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/hid/hid_host.h"
#include "sampling/sampler.h"
#include "sampling/tick_waiter.h"

namespace tiltrix::cli {

// The machine's host name, or "unknown" when the system gives none.
std::string SystemHostName();

// What a subcommand reaches the world through: main() builds it from the real host, clock
// and streams, a test from the simulated ones. Lines may come from several workers at once;
// each is written whole.
class CliContext {
public:
    CliContext(hid::HidHost& host, Clock& clock, std::ostream& out, std::ostream& err)
        : host_(host), clock_(clock), out_(out), err_(err) {}

    hid::HidHost& host() { return host_; }
    Clock& clock() { return clock_; }
    // What a recording's ticks wait on: the real schedule unless a test gives its own, one
    // that keeps time on the test's clock.
    sampling::TickWaiter& tickWaiter() { return tickWaiter_ ? *tickWaiter_ : monotonicWaiter_; }
    void SetTickWaiter(sampling::TickWaiter& waiter) { tickWaiter_ = &waiter; }

    void Out(const std::string& line);
    // Raw output, for data that is not line text (a UTF-16 log).
    void OutBytes(const std::string& bytes);
    // "tiltrix: " and the line, on standard error.
    void Error(const std::string& line);
    // The line as it is, on standard error.
    void Note(const std::string& line);
    // Only where someone watches: standard error is a terminal.
    void Progress(const std::string& line);

    bool progress = false;
    // Asked between steps of --watch and record: false once the user interrupted.
    std::function<bool()> keepRunning = [] { return true; };
    // Told a recording's sampler before its run and nullptr after it, so that an interrupt
    // ends the run at once through Sampler::RequestStop, which a signal handler may call.
    std::function<void(sampling::Sampler*)> announceSampler = [](sampling::Sampler*) {};
    // How often the user has interrupted (Ctrl+C) so far.
    std::function<int()> interrupts = [] { return 0; };
    // Told how many interrupts the running command answers itself; the next one ends the
    // program at once. Until told, the first is answered (keepRunning turns false).
    std::function<void(int)> answerInterrupts = [](int) {};
    // The station's name, as a results line records it.
    std::function<std::string()> hostName = SystemHostName;

private:
    hid::HidHost& host_;
    Clock& clock_;
    std::ostream& out_;
    std::ostream& err_;
    std::mutex mutex_;
    sampling::MonotonicTickWaiter monotonicWaiter_;
    sampling::TickWaiter* tickWaiter_ = nullptr;
};

}  // namespace tiltrix::cli
