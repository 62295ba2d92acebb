#include "sampling/log_writer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>
#include <utility>

namespace tiltrix::sampling {
namespace {

FileError WriteStraightAway(LogFile& file, std::span<const std::uint8_t> line) {
    return file.WriteLine(line);
}

// Detached: a disk that never takes the last lines must not hold up the program's end.
void StartDetachedThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

std::string StillWritingReason(std::size_t lines) {
    return "the disk has not yet taken the last " + std::to_string(lines) +
           " lines of the recording before, which are still written to it";
}

std::string NoThreadReason(const std::system_error& error) {
    return "no thread can be started to write it (" + error.code().message() + ")";
}

std::string FallenBehindReason() {
    return "the disk has not taken the last " + std::to_string(kMostWaitingLogLines) +
           " lines, which are still written as it takes them";
}

}  // namespace

// Whom a failure is told: the writer while it lives. A thread still writing a closed file
// may outlive it.
struct LogWriter::Reporter {
    std::mutex mutex;
    FailureHandler handler;

    void Tell(const std::filesystem::path& path, const std::string& reason, bool afterClose) {
        std::lock_guard lock(mutex);
        if (handler) handler(path, reason, afterClose);
    }
};

// One file and the lines on their way into it. On its own thread, only that thread touches
// the file; its name and identity stay as they were at the start for everyone to read.
struct LogWriter::Channel {
    LogFile file;
    std::filesystem::path path;
    FileIdentity identity;
    LineWrite write;
    std::shared_ptr<Reporter> reporter;
    bool ownThread = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> queue;
    bool open = true;      // lines are taken
    bool writing = false;  // a line taken from the queue is not yet written or given up
    bool closing = false;
    bool finished = false;  // the file is closed and its thread has nothing left to do

    bool Idle() const { return queue.empty() && !writing; }
    std::size_t Waiting() const { return queue.size() + (writing ? 1 : 0); }
    // The thread closes the file once the lines queued so far are written, then ends.
    void EndThread() {
        std::lock_guard lock(mutex);
        closing = true;
        changed.notify_all();
    }
};

LogWriter::LogWriter(FailureHandler onFailure)
    : reporter_(std::make_shared<Reporter>()),
      write_(WriteStraightAway),
      threadStart_(StartDetachedThread) {
    reporter_->handler = std::move(onFailure);
}

LogWriter::~LogWriter() {
    Close();
    std::lock_guard lock(reporter_->mutex);
    reporter_->handler = nullptr;
}

void LogWriter::SetLineWrite(LineWrite write) {
    write_ = std::move(write);
}

void LogWriter::WriteOnOwnThread(bool ownThread) {
    ownThread_ = ownThread;
}

void LogWriter::SetThreadStart(ThreadStart start) {
    threadStart_ = std::move(start);
}

// The thread starts before the file is emptied, so that a thread refused leaves the file as
// it was.
FileError LogWriter::Create(const std::filesystem::path& path) {
    Close();
    if (const auto pending = PendingClosedFile(path)) return StillWritingReason(pending->lines);
    auto channel = std::make_shared<Channel>();
    channel->write = write_;
    channel->reporter = reporter_;
    channel->ownThread = ownThread_;
    if (ownThread_) {
        try {
            threadStart_([channel] { ThreadMain(channel); });
        } catch (const std::system_error& error) {
            return NoThreadReason(error);
        }
    }
    if (FileError error = channel->file.Create(path)) {
        if (ownThread_) channel->EndThread();
        return error;
    }
    channel->path = channel->file.Path();
    channel->identity = channel->file.Identity();
    std::lock_guard lock(mutex_);
    open_ = std::move(channel);
    return std::nullopt;
}

void LogWriter::Queue(std::vector<std::uint8_t> line) {
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(mutex_);
        channel = open_;
    }
    if (!channel) return;
    std::unique_lock lock(channel->mutex);
    // A line that comes after the close belongs to no file: the closed one's lines are
    // counted and waited for as they were at the close.
    if (!channel->open || channel->closing) return;
    if (channel->ownThread) {
        if (channel->Waiting() >= kMostWaitingLogLines) {
            channel->open = false;
            lock.unlock();
            channel->reporter->Tell(channel->path, FallenBehindReason(), false);
            return;
        }
        channel->queue.push_back(std::move(line));
        channel->changed.notify_all();
        return;
    }
    lock.unlock();
    if (const FileError error = channel->write(channel->file, line)) Fail(*channel, *error);
}

void LogWriter::Flush() {
    std::vector<std::shared_ptr<Channel>> channels;
    {
        std::lock_guard lock(mutex_);
        channels = closed_;
        if (open_) channels.push_back(open_);
    }
    for (const auto& channel : channels) {
        std::unique_lock lock(channel->mutex);
        channel->changed.wait(lock, [&] { return channel->Idle(); });
    }
}

void LogWriter::Close() {
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(mutex_);
        channel = std::exchange(open_, nullptr);
        std::erase_if(closed_, [](const std::shared_ptr<Channel>& closed) {
            std::lock_guard closedLock(closed->mutex);
            return closed->finished;
        });
    }
    if (!channel) return;
    if (!channel->ownThread) {
        channel->file.Close();
        return;
    }
    channel->EndThread();
    std::lock_guard lock(mutex_);
    closed_.push_back(std::move(channel));
}

bool LogWriter::IsOpen() const {
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(mutex_);
        channel = open_;
    }
    if (!channel) return false;
    std::lock_guard lock(channel->mutex);
    return channel->open;
}

std::vector<LogWriter::PendingFile> LogWriter::PendingClosedFiles() const {
    std::vector<PendingFile> pending;
    std::lock_guard lock(mutex_);
    for (const auto& channel : closed_) {
        std::lock_guard channelLock(channel->mutex);
        if (channel->Idle()) continue;
        pending.push_back({channel->path, channel->Waiting()});
    }
    return pending;
}

std::optional<LogWriter::PendingFile> LogWriter::PendingClosedFile(
    const std::filesystem::path& path) const {
    const std::optional<FileIdentity> named = IdentityAt(path);
    if (!named) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const auto& channel : closed_) {
        if (channel->identity != *named) continue;
        std::lock_guard channelLock(channel->mutex);
        if (!channel->Idle()) return PendingFile{channel->path, channel->Waiting()};
    }
    return std::nullopt;
}

void LogWriter::ThreadMain(const std::shared_ptr<Channel>& channel) {
    std::unique_lock lock(channel->mutex);
    for (;;) {
        channel->changed.wait(lock, [&] { return !channel->queue.empty() || channel->closing; });
        if (channel->queue.empty()) break;
        std::vector<std::uint8_t> line = std::move(channel->queue.front());
        channel->queue.pop_front();
        channel->writing = true;
        lock.unlock();
        // Told before Flush returns: whoever flushes sees the failure already told.
        if (const FileError error = channel->write(channel->file, line)) Fail(*channel, *error);
        lock.lock();
        channel->writing = false;
        channel->changed.notify_all();
    }
    lock.unlock();
    channel->file.Close();
    lock.lock();
    channel->finished = true;
    channel->changed.notify_all();
}

void LogWriter::Fail(Channel& channel, const std::string& reason) {
    channel.file.Close();
    bool afterClose = false;
    {
        std::lock_guard lock(channel.mutex);
        channel.open = false;
        channel.queue.clear();
        afterClose = channel.closing;
    }
    channel.reporter->Tell(channel.path, reason, afterClose);
}

}  // namespace tiltrix::sampling
