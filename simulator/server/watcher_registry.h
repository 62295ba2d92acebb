#pragma once

#include <mutex>
#include <vector>

#include "platform/hid/served/doorbell.h"

namespace tiltrix::sim {

// The connections that asked for device-change notices, each by a doorbell it waits on:
// a plug or unplug rings every doorbell once, and each connection sends as many notices
// as its doorbell counted, from its own thread.
class WatcherRegistry {
public:
    void Register(served::Doorbell& counter);
    void Unregister(served::Doorbell& counter);
    void NotifyAll();

private:
    std::mutex mutex_;
    std::vector<served::Doorbell*> counters_;
};

}  // namespace tiltrix::sim
