/*
 * Keeps bare pointers to doorbells it does not own. Ringing happens under the same mutex as
 * removal, so once Unregister returns, no NotifyAll still uses that doorbell.
 */
#include "simulator/server/watcher_registry.h"

#include <algorithm>

namespace tiltrix::sim {

void WatcherRegistry::Register(served::Doorbell& counter) {
    std::lock_guard lock(mutex_);
    counters_.push_back(&counter);
}

void WatcherRegistry::Unregister(served::Doorbell& counter) {
    std::lock_guard lock(mutex_);
    std::erase(counters_, &counter);
}

void WatcherRegistry::NotifyAll() {
    std::lock_guard lock(mutex_);
    for (served::Doorbell* counter : counters_) counter->Ring();
}

}  // namespace tiltrix::sim
