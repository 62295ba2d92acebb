#include "sampling/log_writer.h"

#include <utility>

namespace tiltrix::sampling {
namespace {

FileError WriteStraightAway(LogFile& file, std::span<const std::uint8_t> line) {
    return file.WriteLine(line);
}

}  // namespace

LogWriter::LogWriter(FailureHandler onFailure)
    : onFailure_(std::move(onFailure)), write_(WriteStraightAway) {}

LogWriter::~LogWriter() {
    Close();
}

void LogWriter::SetLineWrite(LineWrite write) {
    write_ = std::move(write);
}

void LogWriter::WriteOnOwnThread(bool ownThread) {
    ownThread_ = ownThread;
}

FileError LogWriter::Create(const std::filesystem::path& path) {
    Close();
    if (FileError error = file_.Create(path)) return error;
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    if (ownThread_) thread_ = std::thread([this] { ThreadMain(); });
    return std::nullopt;
}

void LogWriter::Queue(std::vector<std::uint8_t> line) {
    std::unique_lock lock(mutex_);
    if (!open_) return;
    if (thread_.joinable()) {
        queue_.push_back(std::move(line));
        changed_.notify_all();
        return;
    }
    lock.unlock();
    if (const FileError error = write_(file_, line)) Fail(*error);
}

void LogWriter::Flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void LogWriter::Close() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            changed_.notify_all();
        }
        thread_.join();
    }
    file_.Close();
    std::lock_guard lock(mutex_);
    open_ = false;
    closing_ = false;
}

bool LogWriter::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void LogWriter::ThreadMain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        std::vector<std::uint8_t> line = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        // Told before Flush returns: whoever flushes sees the failure already told.
        if (const FileError error = write_(file_, line)) Fail(*error);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

void LogWriter::Fail(const std::string& reason) {
    const std::filesystem::path path = file_.Path();
    file_.Close();
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        queue_.clear();
    }
    onFailure_(path, reason);
}

}  // namespace tiltrix::sampling
