#include "simulator/server/watcher_registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace tiltrix::sim {

void WatcherRegistry::Register(int counter) {
    std::lock_guard lock(mutex_);
    counters_.push_back(counter);
}

void WatcherRegistry::Unregister(int counter) {
    std::lock_guard lock(mutex_);
    std::erase(counters_, counter);
}

void WatcherRegistry::NotifyAll() {
    std::lock_guard lock(mutex_);
    const std::uint64_t one = 1;
    for (int counter : counters_) {
        // Only a counter near its limit refuses, and that one is not short of notices.
        [[maybe_unused]] const ssize_t written = ::write(counter, &one, sizeof one);
    }
}

}  // namespace tiltrix::sim
