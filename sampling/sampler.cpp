#include "sampling/sampler.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tiltrix::sampling {
namespace {

// A handle queues this many reports. A thread further behind than that cannot catch up
// with queued reports any more, so its schedule starts again from now.
constexpr std::int64_t kCatchUpTicks = 64;
// How often Stop breaks off a read again while the thread is still running: a read that
// began just after one cancel is ended by the next.
constexpr std::chrono::milliseconds kCancelInterval{5};

}  // namespace

Sampler::Sampler(Clock& clock, TickWaiter& waiter) : clock_(clock), waiter_(waiter) {
    sampling::ClearHistory(m_History);
}

Sampler::~Sampler() {
    Stop();
    m_LogFile.Close();
}

void Sampler::HandOver(ModuleDevice module) {
    std::lock_guard lock(moduleMutex_);
    if (IsRunning()) {
        handedOver_ = std::move(module);
    } else {
        handedOver_.reset();
        module_ = std::move(module);
    }
}

void Sampler::TakeHandedOverModule() {
    std::lock_guard lock(moduleMutex_);
    if (!handedOver_) return;
    module_ = std::move(*handedOver_);
    handedOver_.reset();
}

void Sampler::Start() {
    Stop();
    {
        std::lock_guard lock(mutex_);
        sampling::ClearHistory(m_History);
        m_Group = SampleGroup{};
        delivering_ = true;
    }
    waiter_.Reset();
    stopRequested_.store(false);
    {
        std::lock_guard lock(runMutex_);
        running_ = true;
    }
    thread_ = std::thread([this] { ThreadMain(); });
}

void Sampler::ThreadMain() {
    Run({});
    std::lock_guard lock(runMutex_);
    running_ = false;
    runEnded_.notify_all();
}

void Sampler::RequestStop() {
    stopRequested_.store(true);
    waiter_.Interrupt();
}

void Sampler::Stop() {
    RequestStop();
    if (!thread_.joinable()) return;
    std::unique_lock runLock(runMutex_);
    while (running_) {
        {
            std::lock_guard lock(moduleMutex_);
            if (hid::HidDevice* joystick = module_.Joystick()) joystick->CancelPendingRead();
        }
        runEnded_.wait_for(runLock, kCancelInterval);
    }
    runLock.unlock();
    thread_.join();
    // A module handed over after the last tick is the one to read at the next start.
    TakeHandedOverModule();
}

SamplingCounts Sampler::Run(const RunLimits& limits) {
    UseFinestTimerSlack();
    const Clock::Duration period = limits.period;
    const Clock::Duration start = clock_.Now();
    {
        std::lock_guard lock(mutex_);
        m_Group = SampleGroup{};
        counts_ = SamplingCounts{};
        counts_.started = start;
    }
    for (std::int64_t tick = 1;; ++tick) {
        if (stopRequested_.load()) break;
        if (limits.ticks && static_cast<std::uint64_t>(tick) > *limits.ticks) break;
        const Clock::Duration deadline = start + tick * period;
        if (limits.duration && deadline - start > *limits.duration) break;
        if (!waiter_.WaitUntil(deadline)) break;
        const Clock::Duration woke = clock_.Now();
        const std::int64_t behind = (woke - deadline) / period;
        if (behind > kCatchUpTicks) {
            // The ticks before the one due now are given up; the one due now reads at once.
            std::lock_guard lock(mutex_);
            counts_.skippedTicks += static_cast<std::uint64_t>(behind);
            tick += behind - 1;
            continue;
        }
        SampleTick({deadline, woke});
    }
    std::lock_guard lock(mutex_);
    return counts_;
}

void Sampler::SampleTick(const TickTiming& timing) {
    TakeHandedOverModule();
    const std::optional<AccelSample> sample = TryReadJoystickSample(module_);
    std::optional<AxisPoints> points;
    std::optional<std::vector<std::uint8_t>> line;
    {
        std::lock_guard lock(mutex_);
        ++counts_.ticks;
        counts_.lastTick = timing.woke;
        if (!sample) {
            ++counts_.failedReads;
        } else {
            ++counts_.readings;
            m_Sample = *sample;
            if (m_Flags.m_bRecordArmed && m_Flags.m_bRecordStarted) {
                line = FormatLogLine(CurrentTimeStamp(clock_), *sample);
            }
            points = AddToGroup(m_Group, *sample, m_nGroup, m_nFactor);
            if (points) ShiftHistory(m_History, *points);
        }
    }
    // Files are created and closed while no tick runs, so the line goes to the file it was
    // meant for; only this thread queues, so lines keep their order.
    if (line) m_LogFile.Queue(std::move(*line));
    TellDelivery(sample.has_value());
    if (!observer_) return;
    if (sample) observer_->OnReading(*sample, timing);
    if (points) observer_->OnPointAdded();
}

// A file that failed is closed: nothing claims it is created or written any more.
void Sampler::StopWritingAfterFailure(const std::filesystem::path& path, const std::string& reason,
                                      bool afterClose) {
    // A closed file's failure leaves the recording of the next file alone.
    if (afterClose) {
        if (observer_) observer_->OnClosedLogWriteFailed(path, reason);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        m_Flags.m_bFileCreated = false;
        m_Flags.m_bRecordStarted = false;
    }
    if (observer_) observer_->OnLogWriteFailed(path, reason);
}

void Sampler::TellDelivery(bool delivering) {
    {
        std::lock_guard lock(mutex_);
        if (delivering_ == delivering) return;
        delivering_ = delivering;
    }
    if (observer_) observer_->OnDeliveryChanged(delivering);
}

SampleHistory Sampler::CopyHistory() const {
    std::lock_guard lock(mutex_);
    return m_History;
}

void Sampler::ClearHistory() {
    std::lock_guard lock(mutex_);
    sampling::ClearHistory(m_History);
}

int Sampler::Group() const {
    std::lock_guard lock(mutex_);
    return m_nGroup;
}

void Sampler::SetGroup(int group) {
    std::lock_guard lock(mutex_);
    m_nGroup = group;
    m_Group = SampleGroup{};
}

int Sampler::Factor() const {
    std::lock_guard lock(mutex_);
    return m_nFactor;
}

void Sampler::SetFactor(int factor) {
    std::lock_guard lock(mutex_);
    m_nFactor = factor;
}

RecordingFlags Sampler::Flags() const {
    std::lock_guard lock(mutex_);
    return m_Flags;
}

void Sampler::SetFlags(const RecordingFlags& flags) {
    std::lock_guard lock(mutex_);
    m_Flags = flags;
}

// The writer is waited for outside the lock: it takes the lock to tell of a failure.
FileError Sampler::CreateLogFile(const std::filesystem::path& path, Clock::Duration waitForClosed) {
    m_LogFile.Close();
    AwaitOnClock(waitForClosed, [&] { return !m_LogFile.PendingClosedFile(path); });
    FileError error = m_LogFile.Create(path);
    if (error) {
        std::lock_guard lock(mutex_);
        m_Flags.m_bFileCreated = false;
        m_Flags.m_bRecordStarted = false;
    }
    return error;
}

void Sampler::CloseLogFile() {
    {
        std::lock_guard lock(mutex_);
        m_Flags.m_bFileCreated = false;
        m_Flags.m_bRecordStarted = false;
    }
    m_LogFile.Close();
}

std::vector<LogWriter::PendingFile> Sampler::AwaitClosedLogFiles(Clock::Duration limit) {
    AwaitOnClock(limit, [&] { return m_LogFile.PendingClosedFiles().empty(); });
    return m_LogFile.PendingClosedFiles();
}

void Sampler::AwaitOnClock(Clock::Duration limit, const std::function<bool()>& done) {
    constexpr Clock::Duration kLook = std::chrono::milliseconds(20);
    const Clock::Duration deadline = clock_.Now() + limit;
    while (!done() && clock_.Now() < deadline) {
        clock_.Sleep(std::min(kLook, deadline - clock_.Now()));
    }
}

bool Sampler::LogFileOpen() const {
    return m_LogFile.IsOpen();
}

void Sampler::FlushLogFile() {
    m_LogFile.Flush();
}

void Sampler::SetLogLineWrite(LogWriter::LineWrite write) {
    m_LogFile.SetLineWrite(std::move(write));
}

void Sampler::SetLogThreadStart(LogWriter::ThreadStart start) {
    m_LogFile.SetThreadStart(std::move(start));
}

void Sampler::WriteLogOnItsOwnThread() {
    m_LogFile.WriteOnOwnThread(true);
}

SamplingCounts Sampler::Counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

bool Sampler::Delivering() const {
    std::lock_guard lock(mutex_);
    return delivering_;
}

AccelSample Sampler::LatestSample() const {
    std::lock_guard lock(mutex_);
    return m_Sample;
}

}  // namespace tiltrix::sampling
