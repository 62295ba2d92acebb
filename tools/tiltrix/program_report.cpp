/*
 * Reports module events and finished runs as JSON lines or plain text, and can keep a results file
 * beside them. A finished run is written to the results file first, then counted, then told; a
 * failed write turns an ok run into an unrecorded one before the counting. One mutex guards the
 * counts and the failure flag, so several workers may call Result at once, and Summary and
 * ExitStatus speak for the runs counted so far. OpenResults takes no lock and belongs before the
 * first Result.
 */
#include "tools/tiltrix/program_report.h"

#include <charconv>

#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Ok:
            return "ok";
        case RunOutcome::Failed:
        case RunOutcome::NoAnswer:
            return "fail";
        case RunOutcome::InUse:
            return "busy";
        case RunOutcome::Aborted:
            return "aborted";
        case RunOutcome::Unrecorded:
            return "unrecorded";
    }
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // about a new outcome that has no name here.
    return "fail";
}

// Flashline's check result, and what it never had to say.
const char* CheckText(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Ok:
            return "Ok";
        case RunOutcome::Aborted:
            return "Aborted";
        case RunOutcome::Unrecorded:
            return "Unrecorded";
        // InUse lands here too: text says Fail where JSON says busy, and the text summary counts
        // it as failed in the same way.
        default:
            return "Fail";
    }
}

std::string Padded(int value, int width) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    // The test also keeps the unsigned subtraction from wrapping when the text is already wide
    // enough: 7 at width 3 becomes 007, 2026 at width 2 stays whole.
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
    return text;
}

JsonObject ResultObject(const RunResult& result) {
    auto object = JsonEvent("result").Add("serial", result.serial);
    object.Add("outcome", OutcomeName(result.outcome));
    if (result.mismatch) {
        object.Add("mismatch", RegisterEntry(result.mismatch->address, result.mismatch->read)
                                   .Add("expected", result.mismatch->expected));
    }
    // Written for an aborted run even when false, and left out for the other outcomes.
    if (result.outcome == RunOutcome::Aborted) object.Add("partlyWritten", result.partlyWritten);
    if (!result.message.empty()) object.Add("message", result.message);
    return object;
}

std::string JoinedSerials(const std::vector<std::string>& serials) {
    std::string text;
    for (const auto& serial : serials) text += (text.empty() ? "" : ", ") + serial;
    return text;
}

}  // namespace

std::string IsoUtcTime(std::chrono::system_clock::time_point time) {
    // Rounding down rather than toward zero keeps the milliseconds from going negative before
    // 1970: 250 ms before the epoch floors to second -1 with 750 ms left, which gives
    // 1969-12-31T23:59:59.750Z.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time - seconds).count();
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{seconds - day};
    return Padded(static_cast<int>(date.year()), 4) + "-" +
           Padded(static_cast<int>(static_cast<unsigned>(date.month())), 2) + "-" +
           Padded(static_cast<int>(static_cast<unsigned>(date.day())), 2) + "T" +
           Padded(static_cast<int>(clock.hours().count()), 2) + ":" +
           Padded(static_cast<int>(clock.minutes().count()), 2) + ":" +
           Padded(static_cast<int>(clock.seconds().count()), 2) + "." +
           Padded(static_cast<int>(milliseconds), 3) + "Z";
}

ProgramReport::ProgramReport(CliContext& context, bool json, std::string projectFile,
                             const sequences::ProjectValues& project)
    : context_(context), json_(json), projectFile_(std::move(projectFile)), project_(project) {}

bool ProgramReport::OpenResults(const std::string& path) {
    if (const auto error = results_.Open(path)) {
        context_.Error(path + ": the results file cannot be opened (" + *error + ")");
        return false;
    }
    return true;
}

void ProgramReport::Added(const std::string& serial, const std::string& family) {
    if (json_) context_.Out(JsonEvent("added").Add("serial", serial).Add("family", family).Text());
}

void ProgramReport::Removed(const std::string& serial) {
    context_.Out(json_ ? JsonEvent("removed").Add("serial", serial).Text()
                       : "SN: " + PrintableText(serial) + "   removed");
}

void ProgramReport::Started(const std::string& serial) {
    if (json_) context_.Out(JsonEvent("started").Add("serial", serial).Text());
}

void ProgramReport::Result(const RunResult& run) {
    // Held through the write, the counting and the output, so that results are told in the order
    // their lines went to the file.
    std::lock_guard lock(mutex_);
    // A copy, because a failed write below changes the outcome and the message.
    RunResult result = run;
    // A module left alone was not programmed: the station shipped nothing new with it.
    if (results_.IsOpen() && result.outcome != RunOutcome::InUse) {
        auto line = ResultObject(result);
        line.Add("time", IsoUtcTime(context_.clock().CalendarNow()));
        line.Add("host", context_.hostName());
        line.Add("file", projectFile_);
        std::vector<JsonObject> registers;
        // Value i of the project belongs to the register at kFirstConfigIndex + i, so both must
        // keep the same order.
        for (std::size_t i = 0; i < project_.size(); ++i) {
            registers.push_back(RegisterEntry(kImageRegisters[kFirstConfigIndex + i], project_[i]));
        }
        line.Add("registers", registers);
        // The write stands first in the condition so that it is tried for each outcome that gets
        // here. Only Ok is replaced: a failed or aborted run keeps its own outcome and message
        // even when its line is lost.
        if (!WriteResultsLine(line.Text() + "\n") && result.outcome == RunOutcome::Ok) {
            result.outcome = RunOutcome::Unrecorded;
            result.message = "module " + PrintableText(result.serial) +
                             " was programmed, but its result is not recorded in " +
                             results_.path();
        }
    }
    ++runs_;
    if (result.outcome == RunOutcome::Failed) ++failed_;
    if (result.outcome == RunOutcome::InUse) ++inUse_;
    // Counted on top of the outcome, not instead of it, so it steers the exit status but stays out
    // of the summary.
    if (result.noAnswer) ++noAnswer_;
    if (result.outcome == RunOutcome::Aborted) ++aborted_;
    if (result.outcome == RunOutcome::Unrecorded) ++unrecorded_;
    if (result.partlyWritten) partlyWritten_.push_back(PrintableText(result.serial));
    context_.Out(json_ ? ResultObject(result).Text()
                       : "SN: " + PrintableText(result.serial) +
                             "   C: " + CheckText(result.outcome));
}

// Result calls this with mutex_ held, so it must not lock it again. resultsFailed_ is never
// cleared: a later line may succeed, yet ExitStatus still tells the failure.
bool ProgramReport::WriteResultsLine(const std::string& line) {
    // Tried even after a line failed: the runs that were under way then still get their
    // record if the file takes it.
    const auto failure = results_.Append(line, context_.clock(),
                                         [this](const std::string& note) { context_.Error(note); });
    if (!failure) return true;
    if (!resultsFailed_) {
        context_.Error(results_.path() + ": the result cannot be recorded (" + *failure +
                       "); no further module is programmed");
    }
    resultsFailed_ = true;
    return false;
}

void ProgramReport::Summary() {
    std::lock_guard lock(mutex_);
    // With 5 runs, 1 failed and 1 in use, notOk is 2: JSON gives ok 3, failed 1 and busy 1, while
    // text gives Count 5 and Failed 2.
    const int notOk = failed_ + inUse_ + aborted_ + unrecorded_;
    if (json_) {
        context_.Out(JsonEvent("summary")
                         .Add("count", runs_)
                         .Add("ok", runs_ - notOk)
                         .Add("failed", failed_)
                         .Add("busy", inUse_)
                         .Add("aborted", aborted_)
                         .Add("unrecorded", unrecorded_)
                         .Text());
    } else {
        context_.Out("Count: " + std::to_string(runs_) + "   Failed: " + std::to_string(notOk));
    }
    if (aborted_ == 0) return;
    const std::string partly = partlyWritten_.empty()
                                   ? "no module was left partly written"
                                   : "left partly written: " + JoinedSerials(partlyWritten_);
    context_.Error("aborted; " + partly);
    // The list belongs on standard output too, where a station's log is kept; under --json
    // each result above says it.
    if (!json_ && !partlyWritten_.empty())
        context_.Out("Partly written: " + JoinedSerials(partlyWritten_));
}

int ProgramReport::Runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

bool ProgramReport::ResultsFailed() const {
    std::lock_guard lock(mutex_);
    return resultsFailed_;
}

int ProgramReport::ExitStatus() const {
    std::lock_guard lock(mutex_);
    // The order of the tests decides what a mixed batch returns: one module in use and one failed
    // give kExitBusy, and an abort outranks all the rest.
    if (aborted_ > 0) return kExitInterrupted;
    if (resultsFailed_) return kExitIoError;
    // A script that would try again later learns that some module was left alone.
    if (inUse_ > 0) return kExitBusy;
    // Told apart from a module that answered wrong, as for the commands on one module.
    if (noAnswer_ > 0) return kExitIoError;
    return failed_ == 0 ? kExitOk : kExitPartialFailure;
}

}  // namespace tiltrix::cli
