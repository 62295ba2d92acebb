#include "sampling/log_writer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

namespace tiltrix::sampling {
namespace {

FileError WriteStraightAway(LogFile& file, std::span<const std::uint8_t> line) {
    return file.WriteLine(line);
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
// the file.
struct LogWriter::Channel {
    LogFile file;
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
};

LogWriter::LogWriter(FailureHandler onFailure)
    : reporter_(std::make_shared<Reporter>()), write_(WriteStraightAway) {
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

FileError LogWriter::Create(const std::filesystem::path& path) {
    Close();
    auto channel = std::make_shared<Channel>();
    if (FileError error = channel->file.Create(path)) return error;
    channel->write = write_;
    channel->reporter = reporter_;
    channel->ownThread = ownThread_;
    // Detached: a disk that never takes the last lines must not hold up the program's end.
    if (ownThread_) std::thread([channel] { ThreadMain(channel); }).detach();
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
    if (!channel->open) return;
    if (channel->ownThread) {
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
    {
        std::lock_guard lock(channel->mutex);
        channel->closing = true;
        channel->changed.notify_all();
    }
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
        pending.push_back(
            {channel->file.Path(), channel->queue.size() + (channel->writing ? 1 : 0)});
    }
    return pending;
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
    const std::filesystem::path path = channel.file.Path();
    channel.file.Close();
    bool afterClose = false;
    {
        std::lock_guard lock(channel.mutex);
        channel.open = false;
        channel.queue.clear();
        afterClose = channel.closing;
    }
    channel.reporter->Tell(path, reason, afterClose);
}

}  // namespace tiltrix::sampling
