#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/hid/hid_host.h"
#include "sampling/sampler.h"
#include "sampling/tick_waiter.h"
#include "tools/tiltrix/console.h"
#include "tools/tiltrix/descriptor_output.h"

namespace tiltrix::cli {

// How a command's output stands: whole so far, ended by a write that failed (a full disk,
// an I/O error), or ended because the reader of a pipe went away.
enum class OutputState { Whole, WriteFailed, ReaderGone };

// What a subcommand reaches the world through: main() builds it from the real host, clock
// and streams, a test from the simulated ones. Lines may come from several workers at once;
// each is written whole.
//
// Output ends at the first write that fails, on standard output or on an output file: from
// then on nothing more is written, Out() and the like give false, KeepRunning() gives
// false so that a long command stops at its next step, and ExitStatus() turns the command's
// status into kExitIoError, said once on standard error with where and why, or, for a
// closed pipe, kExitOutputClosed without a word: the reader that left wants nothing more.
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

    // False once the output has ended (see above).
    bool Out(const std::string& line);
    // Raw output, for data that is not line text (a UTF-16 log).
    bool OutBytes(const std::string& bytes);
    // Output into a file the command opened; a failure ends the output as on standard
    // output, naming the file.
    bool WriteFile(OutputFile& file, std::string_view bytes);
    // For output the command writes by other means: `error` is the errno of the write that
    // failed (EPIPE: the reader went away), or `reason` says why in the system's words.
    void OutputFailed(const std::string& where, int error);
    void OutputFailed(const std::string& where, const std::string& reason);
    OutputState outputState() const { return outputState_.load(); }
    bool OutputEnded() const { return outputState() != OutputState::Whole; }
    // What a long command asks between its steps: not interrupted, and its output whole.
    bool KeepRunning() { return keepRunning() && !OutputEnded(); }
    // Whether the user interrupted the command (Ctrl+C).
    bool Interrupted() const { return interrupts() > 0 || !keepRunning(); }
    // The command's exit status, as the state of its output makes it, and as an interrupt
    // makes it: a command that the user interrupted ends with kExitInterrupted, so that a
    // script that ran it stops too, unless the command answers interrupts itself.
    int ExitStatus(int commandStatus) const;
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
    // Set by a command whose exit status already says what an interrupt did to it (program:
    // a watch that Ctrl+C ends as it should, runs that it aborted).
    bool answersInterruptsItself = false;
    // Starts a worker; throws std::system_error when the system has no thread to give.
    std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> work) {
        return std::thread(std::move(work));
    };
    // The station's name, as a results line records it.
    std::function<std::string()> hostName = SystemHostName;

private:
    bool Write(const std::string& bytes);
    // Ends the output, under the lock; says why unless the reader went away.
    void EndOutput(const std::string& where, int error, const std::string& reason);

    hid::HidHost& host_;
    Clock& clock_;
    std::ostream& out_;
    std::ostream& err_;
    std::mutex mutex_;
    sampling::MonotonicTickWaiter monotonicWaiter_;
    sampling::TickWaiter* tickWaiter_ = nullptr;
    std::atomic<OutputState> outputState_{OutputState::Whole};
};

}  // namespace tiltrix::cli
