/*
 * Writes a command's output and messages and remembers the first failure that ended the output.
 * Write and WriteFile refuse once the state is no longer Whole, a failure reaches EndOutput, and
 * ExitStatus turns the final state into the exit status. One mutex keeps lines from several
 * workers whole, and it also guards the change of state.
 */
#include "tools/tiltrix/cli_context.h"

#include <cerrno>
#include <system_error>

#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

constexpr char kStandardOutput[] = "standard output";

// The errno of a failed write on the stream: its descriptor's own when it has one.
int WriteErrorOf(const std::ostream& stream) {
    // Any other stream buffer keeps no errno, so EIO stands in for the cause.
    const auto* descriptor = dynamic_cast<const DescriptorOutput*>(stream.rdbuf());
    return descriptor && descriptor->WriteError() != 0 ? descriptor->WriteError() : EIO;
}

}  // namespace

bool CliContext::Write(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (OutputEnded()) return false;
    out_ << bytes << std::flush;
    if (out_) return true;
    EndOutput(kStandardOutput, WriteErrorOf(out_), {});
    return false;
}

bool CliContext::Out(const std::string& line) {
    return Write(line + '\n');
}

bool CliContext::OutBytes(const std::string& bytes) {
    return Write(bytes);
}

bool CliContext::WriteFile(OutputFile& file, std::string_view bytes) {
    // Checked without the lock, which OutputFailed takes itself: the mutex is not recursive, so
    // holding it here would deadlock.
    if (OutputEnded()) return false;
    const int error = file.Write(bytes);
    if (error == 0) return true;
    OutputFailed(file.path(), error);
    return false;
}

void CliContext::OutputFailed(const std::string& where, int error) {
    std::lock_guard lock(mutex_);
    EndOutput(where, error, {});
}

void CliContext::OutputFailed(const std::string& where, const std::string& reason) {
    std::lock_guard lock(mutex_);
    EndOutput(where, EIO, reason);
}

void CliContext::EndOutput(const std::string& where, int error, const std::string& reason) {
    // The first failure decides the state and the message. Workers that fail after it add nothing.
    if (OutputEnded()) return;
    if (error == EPIPE) {
        outputState_ = OutputState::ReaderGone;
        return;
    }
    outputState_ = OutputState::WriteFailed;
    const std::string why =
        reason.empty() ? std::error_code(error, std::generic_category()).message() : reason;
    err_ << "tiltrix: " << PrintableText("cannot write " + where + ": " + why) << '\n'
         << std::flush;
}

int CliContext::ExitStatus(int commandStatus) const {
    switch (outputState()) {
        case OutputState::Whole:
            // An interrupt counts only while the output is whole, so a failed write or a closed
            // pipe outranks it.
            return !answersInterruptsItself && Interrupted() ? kExitInterrupted : commandStatus;
        case OutputState::WriteFailed:
            return kExitIoError;
        case OutputState::ReaderGone:
            return kExitOutputClosed;
    }
    return commandStatus;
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
