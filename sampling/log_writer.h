#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sampling/log_file.h"

namespace tiltrix::sampling {

// The log file, written line by line in the order the lines were queued: where they are
// queued, or on a thread of its own so that a disk that stalls (a full network share, a
// pipe nobody reads) holds up no one who queues. Create and Close come from one thread;
// Queue from one thread at a time; Flush and IsOpen from any.
class LogWriter {
public:
    // Writes one line into the file. The program writes it straight away; tests put in a
    // disk that stalls.
    using LineWrite = std::function<FileError(LogFile& file, std::span<const std::uint8_t> line)>;
    // Told on the writer's thread when a line cannot be written. The file is closed by then,
    // and the lines queued after the failed one are dropped.
    using FailureHandler =
        std::function<void(const std::filesystem::path& path, const std::string& reason)>;

    explicit LogWriter(FailureHandler onFailure);
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;
    ~LogWriter();

    // Both take effect with the next Create.
    void SetLineWrite(LineWrite write);
    void WriteOnOwnThread(bool ownThread);
    // Closes the open file (see Close), then creates the new one, emptying a file of that name.
    FileError Create(const std::filesystem::path& path);
    // Waits for the disk only when the lines are written where they are queued. A line
    // queued while no file is open is dropped.
    void Queue(std::vector<std::uint8_t> line);
    // Returns when every line queued so far is written or, after a failure, given up.
    void Flush();
    // Writes the lines still queued, then closes the file: no line is lost.
    void Close();
    bool IsOpen() const;

private:
    void ThreadMain();
    // Closes the file, drops the queue and tells why.
    void Fail(const std::string& reason);

    FailureHandler onFailure_;
    LineWrite write_;
    bool ownThread_ = false;
    // Only the writer's thread touches the file while that thread runs.
    LogFile file_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool open_ = false;
    bool writing_ = false;  // a line taken from the queue is not yet written or given up
    bool closing_ = false;
};

}  // namespace tiltrix::sampling
