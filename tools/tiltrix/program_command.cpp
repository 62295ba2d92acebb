// tiltrix program: the production run on the first module, on chosen ones, on all of them
// at once, or on each one as it is plugged in.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include "modulelink/session_claim.h"
#include "sequences/program_and_check.h"
#include "tools/tiltrix/attached_modules.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/module_watch.h"
#include "tools/tiltrix/program_report.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// A host that cannot tell of changes is still looked at this often, as the production tool
// looks for a new module.
constexpr std::chrono::milliseconds kWatchScanPeriod{1000};
// How often an idle watch looks for notices and interrupts.
constexpr std::chrono::milliseconds kWatchIdleSlice{50};
// A module just plugged gets its second interface and its access rights a moment after the
// first notice; the notices of one plug come together meanwhile.
constexpr std::chrono::milliseconds kNoticeSettle{250};
// A module just plugged may not be ready for a moment (its access rights still being set,
// the simulator's server busy): an open that fails is tried again a few times first.
constexpr int kOpenAttempts = 3;
constexpr std::chrono::milliseconds kOpenRetryPause{250};
// Ctrl+C once lets the runs under way finish; twice aborts them.
constexpr int kInterruptsAnswered = 2;

// The command's answer to Ctrl+C, asked by each run between its steps.
class InterruptAnswer {
public:
    explicit InterruptAnswer(CliContext& context) : context_(context) {
        context_.answerInterrupts(kInterruptsAnswered);
        // The runs an interrupt aborted make the exit status; a watch that Ctrl+C ends has
        // done all it was asked.
        context_.answersInterruptsItself = true;
    }
    ~InterruptAnswer() { context_.answerInterrupts(1); }
    InterruptAnswer(const InterruptAnswer&) = delete;
    InterruptAnswer& operator=(const InterruptAnswer&) = delete;

    void RunStarted() { ++running_; }
    void RunEnded() { --running_; }
    bool Interrupted() const { return context_.interrupts() > 0; }

    // Says once, at the first interrupt, what happens now; true from the second on.
    bool AbortRequested() {
        const int interrupts = context_.interrupts();
        if (interrupts >= 1 && !announced_.exchange(true)) {
            const int running = running_.load();
            context_.Error(running == 1 ? std::string("interrupted: finishing the run under way; "
                                                      "Ctrl+C again aborts it and leaves its "
                                                      "module partly written")
                                        : "interrupted: finishing the " + std::to_string(running) +
                                              " runs under way; Ctrl+C again aborts them and "
                                              "leaves their modules partly written");
        }
        return interrupts >= kInterruptsAnswered;
    }

private:
    CliContext& context_;
    std::atomic<int> running_{0};
    std::atomic<bool> announced_{false};
};

class RunProgress final : public sequences::SequenceObserver {
public:
    RunProgress(CliContext& context, std::string serial, InterruptAnswer& interrupts)
        : context_(context), serial_(std::move(serial)), interrupts_(interrupts) {}

    void OnStep(sequences::SequenceStep step) override {
        interrupts_.AbortRequested();
        if (step == sequences::SequenceStep::Programming) {
            context_.Progress(serial_ + ": programming");
        } else if (step == sequences::SequenceStep::Checking) {
            context_.Progress(serial_ + ": checking");
        }
    }
    void OnProgress(std::size_t /*position*/) override { interrupts_.AbortRequested(); }

private:
    CliContext& context_;
    std::string serial_;
    InterruptAnswer& interrupts_;
};

// What the run needs besides its module.
struct RunSetup {
    CliContext& context;
    const sequences::ProjectValues& project;
    std::chrono::milliseconds sessionWait;
    ProgramReport& report;
    InterruptAnswer& interrupts;
};

void Fail(CliContext& context, RunResult& result, RunOutcome outcome, std::string message) {
    result.outcome = outcome;
    result.noAnswer = outcome == RunOutcome::NoAnswer;
    if (result.noAnswer) result.outcome = RunOutcome::Failed;
    context.Error(message);
    result.message = std::move(message);
}

// Nothing goes to a module that another program drives, nor to one whose run the user
// stopped before it began.
void ProgramOpenModule(const RunSetup& setup, ModuleDevice& module, RunResult& result) {
    CliContext& context = setup.context;
    const std::string serial = PrintableText(result.serial);
    const auto claim = ClaimModuleSession(module, kProgramName, context.clock(), setup.sessionWait,
                                          [&] { return !setup.interrupts.Interrupted(); });
    if (claim.status != hid::SessionStatus::Failed && setup.interrupts.Interrupted()) {
        return Fail(context, result, RunOutcome::Aborted, InterruptedText(result.serial, claim));
    }
    if (claim.status == hid::SessionStatus::Busy) {
        return Fail(context, result, RunOutcome::InUse,
                    PrintableText(ModuleInUseText(result.serial, claim.holder)));
    }
    if (claim.status != hid::SessionStatus::Held) {
        return Fail(context, result, RunOutcome::NoAnswer, "module " + serial + " does not answer");
    }
    RunProgress progress(context, serial, setup.interrupts);
    sequences::SequenceLink link{module, kFlashlineExchange, context.clock(), progress};
    const auto run = sequences::ProgramAndCheck(link, setup.project,
                                                [&] { return setup.interrupts.AbortRequested(); });
    if (run.aborted) {
        result.partlyWritten = run.PartlyWritten();
        return Fail(context, result, RunOutcome::Aborted,
                    "module " + serial + ": aborted after " + std::to_string(run.cellsWritten) +
                        " of the 11 EEPROM cells");
    }
    if (!run.answered) {
        return Fail(context, result, RunOutcome::NoAnswer, "module " + serial + " does not answer");
    }
    if (run.firstMismatch) {
        result.mismatch = run.firstMismatch;
        return Fail(context, result, RunOutcome::Failed,
                    "module " + serial + ": register " + RegisterByte(run.firstMismatch->address) +
                        " reads " + RegisterByte(run.firstMismatch->read) + " where " +
                        RegisterByte(run.firstMismatch->expected) + " was programmed");
    }
    result.outcome = RunOutcome::Ok;
}

// One module, on handles of its own: safe to run beside other modules' workers.
void ProgramModule(const RunSetup& setup, const AttachedModule& attached) {
    RunResult result;
    result.serial = ToUtf8(attached.serial);
    setup.report.Started(result.serial);
    ModuleDevice module;
    bool opened = OpenAttachedModule(setup.context.host(), attached, module);
    for (int attempt = 1; !opened && attempt < kOpenAttempts && !setup.interrupts.Interrupted();
         ++attempt) {
        setup.context.clock().Sleep(kOpenRetryPause);
        // Found afresh: a module that was still coming up may have its interfaces by now.
        const auto again = FindAttachedModule(setup.context.host(), attached.serial);
        opened = OpenAttachedModule(setup.context.host(), again.value_or(attached), module);
    }
    if (opened) {
        ProgramOpenModule(setup, module, result);
    } else if (setup.interrupts.Interrupted()) {
        Fail(setup.context, result, RunOutcome::Aborted, InterruptedText(result.serial, {}));
    } else {
        Fail(
            setup.context, result, RunOutcome::NoAnswer,
            "module " + PrintableText(result.serial) + " cannot be opened for reading and writing");
    }
    setup.report.Result(result);
}

// A module whose worker the system could not start: it was sent nothing.
void ReportNotStarted(const RunSetup& setup, const AttachedModule& attached,
                      const std::system_error& error) {
    RunResult result;
    result.serial = ToUtf8(attached.serial);
    Fail(setup.context, result, RunOutcome::NoAnswer,
         "module " + PrintableText(result.serial) +
             " was not programmed: no worker could be started (" + error.code().message() + ")");
    setup.report.Result(result);
}

void ProgramAtOnce(const RunSetup& setup, const std::vector<AttachedModule>& modules) {
    std::vector<std::thread> workers;
    workers.reserve(modules.size());
    for (const auto& attached : modules) {
        setup.interrupts.RunStarted();
        try {
            workers.push_back(setup.context.startThread([&setup, &attached] {
                ProgramModule(setup, attached);
                setup.interrupts.RunEnded();
            }));
        } catch (const std::system_error& error) {
            // The workers already going must be joined: ending here would end them in the
            // middle of their modules.
            setup.interrupts.RunEnded();
            ReportNotStarted(setup, attached, error);
        }
    }
    for (auto& worker : workers) worker.join();
}

// Every module attached at the start and every one that comes later, each once for as long
// as it stays attached, until interrupted or --count modules have had their run. Modules
// that come during a run have theirs when it is over.
void Watch(const RunSetup& setup, std::optional<int> count) {
    CliContext& context = setup.context;
    ModuleWatch watch(context.host());
    const int limit = count.value_or(std::numeric_limits<int>::max());
    auto nextLook = context.clock().Now();
    while (!setup.interrupts.Interrupted() && context.KeepRunning() &&
           setup.report.Runs() < limit && !setup.report.ResultsFailed()) {
        const bool noticed = watch.TakeNotices();
        if (noticed) {
            context.clock().Sleep(kNoticeSettle);
            watch.TakeNotices();
        }
        if (!noticed && context.clock().Now() < nextLook) {
            context.clock().Sleep(kWatchIdleSlice);
            continue;
        }
        auto changes = watch.Look();
        // A module still coming up is looked at again once it has had time to settle.
        nextLook = context.clock().Now() + (changes.unsettled ? kNoticeSettle : kWatchScanPeriod);
        for (const auto& serial : changes.removedSerials) setup.report.Removed(serial);
        for (const auto& attached : changes.added) {
            setup.report.Added(ToUtf8(attached.serial), ToUtf8(attached.family));
        }
        const auto remaining = static_cast<std::size_t>(limit - setup.report.Runs());
        if (changes.added.size() > remaining) changes.added.resize(remaining);
        if (!changes.added.empty()) ProgramAtOnce(setup, changes.added);
    }
}

// The modules the command names, or the first or all attached. When there are none, or a
// named one is missing, says so and gives nothing; `status` then holds the exit status.
std::vector<AttachedModule> ChosenModules(CliContext& context, const Invocation& invocation,
                                          int& status) {
    auto attached = ListAttachedModules(context.host());
    status = kExitNoSuchModule;
    if (invocation.operands.size() > 1) {
        std::vector<AttachedModule> chosen;
        for (auto serial = invocation.operands.begin() + 1; serial != invocation.operands.end();
             ++serial) {
            const auto found = std::find_if(attached.begin(), attached.end(), [&](const auto& m) {
                return m.serial == FromUtf8(*serial);
            });
            if (found == attached.end()) {
                context.Error("no module with the serial '" + *serial + "' is attached");
                return {};
            }
            chosen.push_back(*found);
        }
        return chosen;
    }
    if (attached.empty()) {
        context.Error("no module is attached");
        return {};
    }
    if (!invocation.all) attached.resize(1);
    return attached;
}

sequences::ProjectValues ProjectOf(const RegisterImage& image) {
    sequences::ProjectValues project{};
    std::copy(image.begin() + kFirstConfigIndex, image.end(), project.begin());
    return project;
}

}  // namespace

int RunProgram(CliContext& context, const Invocation& invocation) {
    int status = kExitOk;
    const std::string& file = invocation.operands[0];
    const auto image = LoadConfigFile(context, file, status, ReadingOf(invocation));
    if (!image) return status;
    const auto project = ProjectOf(*image);

    std::vector<AttachedModule> modules;
    if (!invocation.watch) {
        modules = ChosenModules(context, invocation, status);
        if (modules.empty()) return status;
    }
    ProgramReport report(context, invocation.json, file, project);
    if (invocation.resultsFile && !report.OpenResults(*invocation.resultsFile)) {
        return kExitIoError;
    }
    InterruptAnswer interrupts(context);
    const RunSetup setup{context, project, SessionWait(invocation), report, interrupts};
    if (invocation.watch) {
        Watch(setup, invocation.count);
    } else {
        ProgramAtOnce(setup, modules);
    }
    report.Summary();
    return report.ExitStatus();
}

}  // namespace tiltrix::cli
