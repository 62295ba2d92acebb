#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "modulelink/accel_sample.h"
#include "modulelink/module_device.h"
#include "platform/clock.h"
#include "sampling/log_file.h"
#include "sampling/log_writer.h"
#include "sampling/sample_history.h"
#include "sampling/tick_waiter.h"

namespace tiltrix::sampling {

// When a tick was due and when its thread got to it, on the sampler's clock.
struct TickTiming {
    Clock::Duration deadline{0};
    Clock::Duration woke{0};
};

struct SamplingCounts {
    std::uint64_t ticks = 0;        // ticks run, each one read
    std::uint64_t readings = 0;     // reads that brought a reading
    std::uint64_t failedReads = 0;  // reads that brought nothing: no module, pulled, silent
    // Ticks given up after the thread fell further behind than the module can queue.
    std::uint64_t skippedTicks = 0;
    Clock::Duration started{0};  // when the run began
    Clock::Duration lastTick{0};
};

// When a run ends by itself; without either it runs until Stop.
struct RunLimits {
    Clock::Duration period = kSamplePeriodMs;
    std::optional<std::uint64_t> ticks{};
    std::optional<Clock::Duration> duration{};
};

struct RecordingFlags {
    bool m_bFileCreated = false;    // a log file was created for this recording
    bool m_bRecordStarted = false;  // writing is started
    bool m_bRecordArmed = false;    // writing was asked for; lines need this and started
};

// What the sampling thread tells, on its own thread and outside the lock. Keep it short:
// the next tick waits for it.
class SamplingObserver {
public:
    virtual ~SamplingObserver() = default;
    virtual void OnReading(const AccelSample& /*sample*/, const TickTiming& /*timing*/) {}
    // A new chart point is in the history.
    virtual void OnPointAdded() {}
    // The module started or stopped delivering readings.
    virtual void OnDeliveryChanged(bool /*delivering*/) {}
    // Writing stopped because a line could not be written; the file keeps the lines
    // before it and is closed. Told on the thread that wrote the line.
    virtual void OnLogWriteFailed(const std::filesystem::path& /*path*/,
                                  const std::string& /*reason*/) {}
    // A file already closed could not take its last lines; what it has before them stays.
    // Told on the thread that wrote the line.
    virtual void OnClosedLogWriteFailed(const std::filesystem::path& /*path*/,
                                        const std::string& /*reason*/) {}
};

// Samples one module on an absolute schedule: one joystick report a tick, grouped into the
// running history and, while recording, written to the log file line by line. The history,
// the grouping, the factor and the recording flags are shared with other threads under one
// lock; the log's lines are written outside it. The module belongs to the sampling thread
// while it runs.
class Sampler {
public:
    Sampler(Clock& clock, TickWaiter& waiter);
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;
    ~Sampler();

    // Set while stopped.
    void SetObserver(SamplingObserver* observer) { observer_ = observer; }

    // The module to read from the next tick on; the handles held before are closed.
    void HandOver(ModuleDevice module);

    // Clears the history and the group, then samples on a thread of its own.
    void Start();
    // Ends the thread, breaking off a read that waits for the module. Safe when stopped.
    void Stop();
    // Makes a Run end before its next tick, without waiting for it, and every later Run
    // until the next Start. Touches only atomics (with MonotonicTickWaiter), so a signal
    // handler may call it.
    void RequestStop();
    bool IsRunning() const { return thread_.joinable(); }

    // Clears the group and runs the schedule on the calling thread until a limit is
    // reached or RequestStop is called. The history is kept.
    SamplingCounts Run(const RunLimits& limits);

    // One tick's work: a read, then the log line, the group and the history.
    void SampleTick(const TickTiming& timing);

    SampleHistory CopyHistory() const;
    void ClearHistory();
    int Group() const;
    // Only while stopped: every group of a run holds the same number of readings.
    void SetGroup(int group);
    int Factor() const;
    // Points made from now on use the new divisor.
    void SetFactor(int factor);
    RecordingFlags Flags() const;
    void SetFlags(const RecordingFlags& flags);
    // The file open before is closed first; when the new one cannot be created, no file
    // is open and writing is no longer started. A closed file of the same name that is
    // still taking its last lines is given up to `waitForClosed` to finish them; when it
    // has not by then, the new file is not created and the closed one keeps its lines.
    FileError CreateLogFile(const std::filesystem::path& path,
                            Clock::Duration waitForClosed = Clock::Duration::zero());
    // Writing stops; the lines queued so far are written before the file is closed (on the
    // writer's thread, when it has one, without waiting for the disk).
    void CloseLogFile();
    // Gives the closed files up to `limit` to take their last lines; returns those that
    // still have lines to write after it.
    std::vector<LogWriter::PendingFile> AwaitClosedLogFiles(Clock::Duration limit);
    bool LogFileOpen() const;
    // Returns when the lines queued so far are in the file (or given up after a failure).
    void FlushLogFile();
    // How each line goes into the file; set while no log file is open.
    void SetLogLineWrite(LogWriter::LineWrite write);
    // How the log's own thread is started; set while no log file is open.
    void SetLogThreadStart(LogWriter::ThreadStart start);
    // From the next log file on, its lines are written on a thread of their own, so that a
    // disk that stalls holds up neither the sampling thread nor the window. Without it they
    // are written on the sampling thread, after its lock is released.
    void WriteLogOnItsOwnThread();
    SamplingCounts Counts() const;
    bool Delivering() const;
    AccelSample LatestSample() const;

private:
    void TakeHandedOverModule();
    void TellDelivery(bool delivering);
    void StopWritingAfterFailure(const std::filesystem::path& path, const std::string& reason,
                                 bool afterClose);
    void ThreadMain();
    // Sleeps on the clock until `done` or `limit` has passed.
    void AwaitOnClock(Clock::Duration limit, const std::function<bool()>& done);

    Clock& clock_;
    TickWaiter& waiter_;
    SamplingObserver* observer_ = nullptr;

    // The Part's shared state.
    mutable std::mutex mutex_;
    AccelSample m_Sample;
    SampleGroup m_Group;
    SampleHistory m_History;
    int m_nGroup = kStartGroup;
    int m_nFactor = kStartFactor;
    RecordingFlags m_Flags;
    SamplingCounts counts_;
    bool delivering_ = true;
    // Its own lock: lines are never written under the one above.
    LogWriter m_LogFile{
        [this](const std::filesystem::path& path, const std::string& reason, bool afterClose) {
            StopWritingAfterFailure(path, reason, afterClose);
        }};

    // The module: read by the sampling thread; swapped and cancelled under moduleMutex_.
    mutable std::mutex moduleMutex_;
    ModuleDevice module_;
    std::optional<ModuleDevice> handedOver_;

    std::thread thread_;
    std::mutex runMutex_;
    std::condition_variable runEnded_;
    bool running_ = false;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace tiltrix::sampling
