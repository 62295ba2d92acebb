// tiltrix record: the data logger's sampling without the window.
#include <fstream>
#include <functional>
#include <optional>

#include "sampling/log_file.h"
#include "sampling/sampler.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/record_format.h"

namespace tiltrix::cli {
namespace {

// Writes each reading the way the chosen format wants and ends the run at the first read
// that brings nothing or the first line that cannot be written: a recording with a gap
// would pass for a whole one.
class RecordObserver final : public sampling::SamplingObserver {
public:
    using Write = std::function<bool(Clock::Duration sinceFirst, const AccelSample& sample)>;

    RecordObserver(sampling::Sampler& sampler, Write write)
        : sampler_(sampler), write_(std::move(write)) {}

    void OnReading(const AccelSample& sample, const sampling::TickTiming& timing) override {
        if (!first_) first_ = timing.deadline;
        if (!write_(timing.deadline - *first_, sample)) Fail(writeFailed_);
    }
    void OnDeliveryChanged(bool delivering) override {
        if (!delivering) Fail(moduleFailed_);
    }
    void OnLogWriteFailed(const std::filesystem::path& /*path*/,
                          const std::string& /*reason*/) override {
        Fail(writeFailed_);
    }

    bool moduleFailed() const { return moduleFailed_; }
    bool writeFailed() const { return writeFailed_; }

private:
    void Fail(bool& what) {
        what = true;
        sampler_.RequestStop();
    }

    sampling::Sampler& sampler_;
    Write write_;
    std::optional<Clock::Duration> first_;
    bool moduleFailed_ = false;
    bool writeFailed_ = false;
};

// The sampler is announced for exactly as long as it can be interrupted.
class AnnouncedSampler {
public:
    AnnouncedSampler(CliContext& context, sampling::Sampler& sampler) : context_(context) {
        context_.announceSampler(&sampler);
    }
    AnnouncedSampler(const AnnouncedSampler&) = delete;
    AnnouncedSampler& operator=(const AnnouncedSampler&) = delete;
    ~AnnouncedSampler() { context_.announceSampler(nullptr); }

private:
    CliContext& context_;
};

}  // namespace

int RunRecord(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;

    sampling::Sampler sampler(context.clock(), context.tickWaiter());
    sampler.HandOver(std::move(*module));
    const bool csv = invocation.format == RecordFormat::Csv;
    const bool toFile = invocation.outFile.has_value();

    std::ofstream csvFile;
    if (toFile) {
        bool created = false;
        if (csv) {
            csvFile.open(*invocation.outFile, std::ios::binary | std::ios::trunc);
            created = csvFile.is_open();
        } else {
            // The log goes through the sampler's own log file: the same lines as the window's.
            created = !sampler.CreateLogFile(*invocation.outFile).has_value();
            if (created) {
                sampler.SetFlags(
                    {.m_bFileCreated = true, .m_bRecordStarted = true, .m_bRecordArmed = true});
            }
        }
        if (!created) {
            context.Error(*invocation.outFile + ": the file cannot be created");
            return kExitIoError;
        }
    }

    RecordObserver::Write write;
    if (csv && toFile) {
        csvFile << CsvHeader();
        write = [&](Clock::Duration at, const AccelSample& sample) {
            return static_cast<bool>(csvFile << CsvLine(at, sample));
        };
    } else if (csv) {
        context.OutBytes(CsvHeader());
        write = [&](Clock::Duration at, const AccelSample& sample) {
            context.OutBytes(CsvLine(at, sample));
            return true;
        };
    } else if (toFile) {
        write = [](Clock::Duration, const AccelSample&) { return true; };
    } else {
        write = [&](Clock::Duration, const AccelSample& sample) {
            const auto line =
                sampling::FormatLogLine(sampling::CurrentTimeStamp(context.clock()), sample);
            context.OutBytes({line.begin(), line.end()});
            return true;
        };
    }
    RecordObserver observer(sampler, std::move(write));
    sampler.SetObserver(&observer);

    sampling::SamplingCounts counts;
    {
        // The context's waiter may have been interrupted by an earlier sampler's end.
        context.tickWaiter().Reset();
        AnnouncedSampler announced(context, sampler);
        // An interrupt before the announcement is not lost: it is seen here.
        if (!context.keepRunning()) sampler.RequestStop();
        counts = sampler.Run({.period = sampling::kSamplePeriodMs,
                              .duration = std::chrono::duration_cast<Clock::Duration>(
                                  std::chrono::duration<double>(*invocation.seconds))});
    }
    sampler.CloseLogFile();
    if (csvFile.is_open()) csvFile.flush();
    if (observer.writeFailed() || (csvFile.is_open() && !csvFile)) {
        context.Error(*invocation.outFile + ": the readings cannot be written");
        return kExitIoError;
    }

    const std::string summary = RecordSummary(counts);
    if (toFile) {
        context.Out(summary);
    } else {
        context.Note(summary);
    }
    if (observer.moduleFailed()) return ReportNoAnswer(context, serial);
    return kExitOk;
}

}  // namespace tiltrix::cli
