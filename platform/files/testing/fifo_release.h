#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace tiltrix::files::testing {

// Far longer than an open that does not wait ever takes, short enough for a failing test.
inline constexpr std::chrono::seconds kFifoReleaseLimit{5};

// Bounds a test of code that must never wait on a FIFO: unless the test is over within
// the limit, the FIFO's other end is opened and closed once, which frees an open blocked
// on either end and ends the read or write after it. The test then fails on Released()
// instead of hanging. A write into the freed FIFO fails rather than killing the process.
class FifoRelease {
public:
    explicit FifoRelease(std::filesystem::path fifo,
                         std::chrono::milliseconds limit = kFifoReleaseLimit)
        : fifo_(std::move(fifo)),
          savedPipeSignal_(std::signal(SIGPIPE, SIG_IGN)),
          watcher_([this, limit] { Watch(limit); }) {}
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;
    ~FifoRelease() {
        {
            const std::lock_guard lock(mutex_);
            over_ = true;
        }
        changed_.notify_all();
        watcher_.join();
        std::signal(SIGPIPE, savedPipeSignal_);
    }

    bool Released() const {
        const std::lock_guard lock(mutex_);
        return released_;
    }

private:
    void Watch(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, limit, [this] { return over_; })) return;
        released_ = true;
        lock.unlock();
        // Read and write at once never blocks on Linux and counts as both ends.
        const int descriptor = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) ::close(descriptor);
    }

    std::filesystem::path fifo_;
    using SignalHandler = void (*)(int);
    SignalHandler savedPipeSignal_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool over_ = false;
    bool released_ = false;
    std::thread watcher_;
};

}  // namespace tiltrix::files::testing
