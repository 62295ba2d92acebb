#pragma once

#include <mutex>
#include <vector>

namespace tiltrix::sim {

// The connections that asked for device-change notices, each by a counter it polls
// (an eventfd): a plug or unplug adds one to every counter, and each connection sends
// as many notices as its counter holds, from its own thread.
class WatcherRegistry {
public:
    void Register(int counter);
    void Unregister(int counter);
    void NotifyAll();

private:
    std::mutex mutex_;
    std::vector<int> counters_;
};

}  // namespace tiltrix::sim
