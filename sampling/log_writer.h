#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sampling/log_file.h"

namespace tiltrix::sampling {

// How many lines a log file's own thread holds for a disk that does not take them. At one
// line every 8 ms that is over eight minutes of a stalled disk, in under 3 MB.
inline constexpr std::size_t kMostWaitingLogLines = 65536;

// The log file, written line by line in the order the lines were queued: where they are
// queued, or on a thread of its own so that a disk that stalls (a full network share, a
// server that does not answer) holds up no one who queues, closes or creates. Create and
// Close come from one thread; Queue from one thread at a time; the rest from any.
class LogWriter {
public:
    // Writes one line into the file. The program writes it straight away; tests put in a
    // disk that stalls.
    using LineWrite = std::function<FileError(LogFile& file, std::span<const std::uint8_t> line)>;
    // Told on the writer's thread when a line cannot be written. The file is closed by then,
    // and the lines queued after the failed one are dropped. `afterClose`: the file had
    // already been closed and was still taking the lines queued before.
    using FailureHandler = std::function<void(const std::filesystem::path& path,
                                              const std::string& reason, bool afterClose)>;
    // Runs `body` on a thread of its own, or throws std::system_error when the system has
    // no thread to give. The program starts a detached std::thread; tests put in a refusal.
    using ThreadStart = std::function<void(std::function<void()> body)>;

    // A closed file whose last lines the disk has not taken yet.
    struct PendingFile {
        std::filesystem::path path;
        std::size_t lines = 0;
    };

    explicit LogWriter(FailureHandler onFailure);
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;
    // Waits for no disk: a file still taking its last lines goes on doing so, and a failure
    // after this is no longer told.
    ~LogWriter();

    // These take effect with the next Create.
    void SetLineWrite(LineWrite write);
    void WriteOnOwnThread(bool ownThread);
    void SetThreadStart(ThreadStart start);
    // Closes the open file (see Close), then creates the new one, emptying a file of that
    // name. Refused, leaving the file as it is, while a closed file of the same name is still
    // taking its last lines (emptying it under them would tear both recordings), and when
    // its thread cannot be started.
    FileError Create(const std::filesystem::path& path);
    // Waits for the disk only when the lines are written where they are queued. A line
    // queued while no file is open is dropped. On its own thread, a file whose disk has
    // kMostWaitingLogLines lines waiting takes no more: it is told as a failure, and the
    // lines waiting are still written as the disk takes them.
    void Queue(std::vector<std::uint8_t> line);
    // Returns when every line queued so far, in the open file and in those closed, is
    // written or, after a failure, given up.
    void Flush();
    // Takes no more lines. The lines queued so far are still written, then the file is
    // closed: on the writer's thread without waiting for it, else at once.
    void Close();
    bool IsOpen() const;
    // The closed files that still have lines to write.
    std::vector<PendingFile> PendingClosedFiles() const;
    // The closed file that `path` names now, when it still has lines to write.
    std::optional<PendingFile> PendingClosedFile(const std::filesystem::path& path) const;

private:
    struct Channel;
    struct Reporter;
    static void ThreadMain(const std::shared_ptr<Channel>& channel);
    static void Fail(Channel& channel, const std::string& reason);

    std::shared_ptr<Reporter> reporter_;
    LineWrite write_;
    bool ownThread_ = false;
    ThreadStart threadStart_;

    mutable std::mutex mutex_;
    std::shared_ptr<Channel> open_;
    std::vector<std::shared_ptr<Channel>> closed_;
};

}  // namespace tiltrix::sampling
