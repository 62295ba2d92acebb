#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "sampling/log_writer.h"

namespace tiltrix::sampling {

// A disk that takes each line only once the test lets it.
class StallingDisk {
public:
    StallingDisk() = default;
    StallingDisk(const StallingDisk&) = delete;
    StallingDisk& operator=(const StallingDisk&) = delete;
    ~StallingDisk() { Release(); }

    LogWriter::LineWrite Write() {
        return [this](LogFile& file, std::span<const std::uint8_t> line) {
            {
                std::unique_lock lock(mutex_);
                stalled_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }
            return file.WriteLine(line);
        };
    }
    [[nodiscard]] bool AwaitStall() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return stalled_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stalled_ = false;
    bool released_ = false;
};

}  // namespace tiltrix::sampling
