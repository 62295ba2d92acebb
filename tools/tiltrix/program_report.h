#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sequences/program_and_check.h"
#include "tools/tiltrix/cli_context.h"
#include "tools/tiltrix/results_file.h"

namespace tiltrix::cli {

// NoAnswer: a failed run whose module could not be opened or stopped answering, or that
// could not be started; it is reported as failed and makes the exit status 74.
// Unrecorded: a run that went well but whose line the results file could not take; the
// station has no record of the module, so it is not reported ok.
enum class RunOutcome { Ok, Failed, NoAnswer, InUse, Aborted, Unrecorded };

// How one module's run ended.
struct RunResult {
    std::string serial;
    RunOutcome outcome = RunOutcome::Failed;
    // For a check that failed: the first register that reads otherwise.
    std::optional<sequences::RegisterMismatch> mismatch;
    // Why the run failed or was not made, as told on standard error.
    std::string message;
    // The module could not be opened or stopped answering (outcome Failed).
    bool noAnswer = false;
    // An aborted run that stopped between the first and the last EEPROM cell.
    bool partlyWritten = false;
};

// What `program` tells: a line per module and event, Flashline's text or one JSON object a
// line, the results file, and the count at the end. Workers report at once; each report is
// whole, and a result's line is on disk before the result is told. A result whose line
// cannot be written is told as unrecorded, never as ok.
class ProgramReport {
public:
    ProgramReport(CliContext& context, bool json, std::string projectFile,
                  const sequences::ProjectValues& project);
    ProgramReport(const ProgramReport&) = delete;
    ProgramReport& operator=(const ProgramReport&) = delete;

    // Opens the results file for appending; false (told on standard error) when it cannot be.
    bool OpenResults(const std::string& path);

    void Added(const std::string& serial, const std::string& family);
    void Removed(const std::string& serial);
    void Started(const std::string& serial);
    void Result(const RunResult& result);
    // The count at the end, and which modules an abort left partly written.
    void Summary();

    // Runs told so far.
    int Runs() const;
    // The results file could not take a line: the station has no record of what it shipped.
    bool ResultsFailed() const;
    int ExitStatus() const;

private:
    // Whether the line is on the disk; a failure is told once.
    bool WriteResultsLine(const std::string& line);

    CliContext& context_;
    const bool json_;
    const std::string projectFile_;
    const sequences::ProjectValues project_;
    mutable std::mutex mutex_;
    ResultsFile results_;
    bool resultsFailed_ = false;
    int runs_ = 0;
    int failed_ = 0;
    int inUse_ = 0;
    int noAnswer_ = 0;
    int aborted_ = 0;
    int unrecorded_ = 0;
    std::vector<std::string> partlyWritten_;
};

// "2026-12-16T03:40:17.250Z"
std::string IsoUtcTime(std::chrono::system_clock::time_point time);

}  // namespace tiltrix::cli
