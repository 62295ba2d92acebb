// tiltrix record: the data logger's sampling without the window.
#include <functional>
#include <optional>

#include "sampling/log_file.h"
#include "sampling/sampler.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/record_format.h"

namespace tiltrix::cli {
namespace {

// Writes each reading the way the chosen format wants and ends the run at the first read
// that brings nothing or the first line that cannot be written (the context has said why):
// a recording with a gap would pass for a whole one.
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
                          const std::string& reason) override {
        logWriteFailure_ = reason;
        Fail(writeFailed_);
    }

    bool moduleFailed() const { return moduleFailed_; }
    bool writeFailed() const { return writeFailed_; }
    // Why the sampler's log file could not take a line, in the system's words.
    const std::optional<std::string>& logWriteFailure() const { return logWriteFailure_; }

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
    std::optional<std::string> logWriteFailure_;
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
    const bool toFile = invocation.outFile && *invocation.outFile != kStandardOutputName;
    const std::string outName = toFile ? *invocation.outFile : "standard output";

    std::optional<OutputFile> csvFile;
    if (toFile) {
        std::string whyNot;
        if (csv) {
            csvFile.emplace(*invocation.outFile);
            if (!csvFile->IsOpen()) whyNot = csvFile->OpenError();
        } else if (const auto error = sampler.CreateLogFile(*invocation.outFile)) {
            whyNot = *error;
        } else {
            // The log goes through the sampler's own log file: the same lines as the window's.
            sampler.SetFlags(
                {.m_bFileCreated = true, .m_bRecordStarted = true, .m_bRecordArmed = true});
        }
        if (!whyNot.empty()) {
            context.Error(*invocation.outFile + ": the file cannot be created: " + whyNot);
            return kExitIoError;
        }
    }

    // Every line goes out at once, so that a full disk or a closed pipe ends the run at its
    // first reading, or before it at the header.
    const auto writeOut = [&](const std::string& bytes) {
        return csvFile ? context.WriteFile(*csvFile, bytes) : context.OutBytes(bytes);
    };
    RecordObserver::Write write;
    if (csv) {
        if (!writeOut(CsvHeader())) return kExitIoError;
        const bool unixTime = invocation.time == RecordTime::Unix;
        write = [&, unixTime](Clock::Duration sinceFirst, const AccelSample& sample) {
            const Clock::Duration time = unixTime
                                             ? std::chrono::duration_cast<Clock::Duration>(
                                                   context.clock().CalendarNow().time_since_epoch())
                                             : sinceFirst;
            return writeOut(CsvLine(time, sample));
        };
    } else if (toFile) {
        write = [](Clock::Duration, const AccelSample&) { return true; };
    } else {
        write = [&](Clock::Duration, const AccelSample& sample) {
            const auto line =
                sampling::FormatLogLine(sampling::CurrentTimeStamp(context.clock()), sample);
            return context.OutBytes({line.begin(), line.end()});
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
        if (!context.KeepRunning()) sampler.RequestStop();
        counts = sampler.Run({.period = sampling::kSamplePeriodMs,
                              .duration = std::chrono::duration_cast<Clock::Duration>(
                                  std::chrono::duration<double>(*invocation.seconds))});
    }
    sampler.CloseLogFile();
    if (observer.logWriteFailure()) context.OutputFailed(outName, *observer.logWriteFailure());
    if (observer.writeFailed()) return kExitIoError;

    if (invocation.json) {
        context.Out(JsonEvent("record")
                        .Add("serial", serial)
                        .Add("file", outName)
                        .Add("readings", counts.readings)
                        .AddDecimal("rate", SamplingRate(counts), 1)
                        .Add("lost", counts.skippedTicks)
                        .Text());
    } else if (toFile) {
        context.Out(RecordSummary(counts));
    } else {
        context.Note(RecordSummary(counts));
    }
    if (observer.moduleFailed()) return ReportNoAnswer(context, serial);
    return kExitOk;
}

}  // namespace tiltrix::cli
