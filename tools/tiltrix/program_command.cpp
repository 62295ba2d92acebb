// tiltrix program: the production run on one module, on all of them at once, or on each
// one as it is plugged in.
#include <chrono>
#include <set>
#include <thread>

#include "modulelink/session_claim.h"
#include "sequences/program_and_check.h"
#include "tools/tiltrix/attached_modules.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// As often as the production tool looks for a new module.
constexpr std::chrono::milliseconds kWatchScanPeriod{1000};

class RunProgress final : public sequences::SequenceObserver {
public:
    RunProgress(CliContext& context, std::string serial)
        : context_(context), serial_(std::move(serial)) {}

    void OnStep(sequences::SequenceStep step) override {
        if (step == sequences::SequenceStep::Programming) {
            context_.Progress(serial_ + ": programming");
        } else if (step == sequences::SequenceStep::Checking) {
            context_.Progress(serial_ + ": checking");
        }
    }

private:
    CliContext& context_;
    std::string serial_;
};

// NoAnswer: the module could not be opened or stopped answering; Failed: it answered but
// did not check out.
enum class RunOutcome { Ok, Failed, NoAnswer, InUse };

struct Tally {
    int programmed = 0;
    int failed = 0;
    int noAnswer = 0;
    int inUse = 0;
};

// Nothing goes to a module that another program drives.
RunOutcome ProgramOpenModule(CliContext& context, ModuleDevice& module, const std::string& serial,
                             const sequences::ProjectValues& project,
                             std::chrono::milliseconds sessionWait) {
    const auto claim = ClaimModuleSession(module, kProgramName, context.clock(), sessionWait);
    if (claim.status == hid::SessionStatus::Busy) {
        ReportInUse(context, serial, claim.holder);
        return RunOutcome::InUse;
    }
    if (claim.status == hid::SessionStatus::Held) {
        RunProgress progress(context, serial);
        sequences::SequenceLink link{module, kFlashlineExchange, context.clock(), progress};
        const auto result = sequences::ProgramAndCheck(link, project);
        if (result.answered) return result.Ok() ? RunOutcome::Ok : RunOutcome::Failed;
    }
    context.Error("module " + serial + " does not answer");
    return RunOutcome::NoAnswer;
}

// One module, on handles of its own: safe to run beside other modules' workers.
RunOutcome ProgramModule(CliContext& context, const AttachedModule& attached,
                         const sequences::ProjectValues& project,
                         std::chrono::milliseconds sessionWait) {
    const std::string serial = PrintableText(attached.serial);
    ModuleDevice module;
    RunOutcome outcome = RunOutcome::NoAnswer;
    if (OpenAttachedModule(context.host(), attached, module)) {
        outcome = ProgramOpenModule(context, module, serial, project, sessionWait);
    } else {
        context.Error("module " + serial + " cannot be opened for reading and writing");
    }
    context.Out("SN: " + serial + "   C: " + (outcome == RunOutcome::Ok ? "Ok" : "Fail"));
    return outcome;
}

void ProgramAtOnce(CliContext& context, const std::vector<AttachedModule>& modules,
                   const sequences::ProjectValues& project, std::chrono::milliseconds sessionWait,
                   Tally& tally) {
    std::vector<RunOutcome> outcomes(modules.size(), RunOutcome::Failed);
    std::vector<std::thread> workers;
    workers.reserve(modules.size());
    for (std::size_t i = 0; i < modules.size(); ++i) {
        workers.emplace_back(
            [&, i] { outcomes[i] = ProgramModule(context, modules[i], project, sessionWait); });
    }
    for (auto& worker : workers) worker.join();
    for (const RunOutcome outcome : outcomes) {
        ++tally.programmed;
        if (outcome != RunOutcome::Ok) ++tally.failed;
        if (outcome == RunOutcome::InUse) ++tally.inUse;
        if (outcome == RunOutcome::NoAnswer) ++tally.noAnswer;
    }
}

// Every module attached at the start and every one that appears later, until interrupted.
// A module still attached at the next scan is not programmed again.
void Watch(CliContext& context, const sequences::ProjectValues& project,
           std::chrono::milliseconds sessionWait, Tally& tally) {
    std::set<std::u16string> known;
    while (context.KeepRunning()) {
        const auto modules = ListAttachedModules(context.host());
        std::vector<AttachedModule> fresh;
        std::set<std::u16string> present;
        for (const auto& attached : modules) {
            present.insert(attached.serial);
            if (!known.contains(attached.serial)) fresh.push_back(attached);
        }
        known = std::move(present);
        if (!fresh.empty()) ProgramAtOnce(context, fresh, project, sessionWait, tally);
        context.clock().Sleep(kWatchScanPeriod);
    }
}

sequences::ProjectValues ProjectOf(const RegisterImage& image) {
    sequences::ProjectValues project{};
    std::copy(image.begin() + kFirstConfigIndex, image.end(), project.begin());
    return project;
}

}  // namespace

int RunProgram(CliContext& context, const Invocation& invocation) {
    int status = kExitOk;
    const auto image = LoadConfigFile(context, invocation.operands[0], status);
    if (!image) return status;
    const auto project = ProjectOf(*image);

    Tally tally;
    const auto sessionWait = SessionWait(invocation);
    if (invocation.watch) {
        Watch(context, project, sessionWait, tally);
    } else {
        auto modules = ListAttachedModules(context.host());
        if (modules.empty()) {
            context.Error("no module is attached");
            return kExitNoSuchModule;
        }
        if (!invocation.all) modules.resize(1);
        ProgramAtOnce(context, modules, project, sessionWait, tally);
    }
    context.Out("Count: " + std::to_string(tally.programmed) +
                "   Failed: " + std::to_string(tally.failed));
    // A script that would try again later learns that some module was left alone.
    if (tally.inUse > 0) return kExitBusy;
    // A module that did not answer is told apart from one that answered wrong, as for the
    // commands on one module.
    if (tally.noAnswer > 0) return kExitIoError;
    return tally.failed == 0 ? kExitOk : kExitPartialFailure;
}

}  // namespace tiltrix::cli
