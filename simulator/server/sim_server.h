#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/hid/served/doorbell.h"
#include "simulator/server/module_roster.h"
#include "simulator/server/server_socket.h"
#include "simulator/server/stop_signal.h"
#include "simulator/server/watcher_registry.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::sim {

// Simulated modules served to every tool of this user over the socket at
// served::SocketPath(), a thread for each connection.
class SimServer {
public:
    // Starts a connection's thread. It throws std::system_error, as std::thread does, when
    // the system has no thread to give.
    using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

    SimServer();
    // With threads from `startThread`, which a test makes fail.
    explicit SimServer(ThreadStarter startThread);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Modules added before Start are there for the first tool that connects.
    ModuleRoster& Roster() { return roster_; }

    // Takes the socket. Returns why not when it cannot: another server runs, or the
    // socket's directory is not fit.
    std::optional<std::string> Start();
    const std::filesystem::path& SocketFile() const { return socket_->Path(); }
    // Where Start put the socket, and why there when it is not the usual place.
    const served::SocketLocation& Location() const { return location_; }

    // Serves until a stop is requested; then removes the socket and ends every connection.
    void Run();
    // Safe in a signal handler.
    void RequestStop() { stop_.Request(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void AcceptWaiting();
    void JoinFinished();
    void JoinAll();

    ThreadStarter startThread_;
    SystemClock clock_;
    SimulatedHidHost host_{clock_};
    ModuleRoster roster_{host_};
    WatcherRegistry watchers_;
    StopSignal stop_;
    served::SocketLocation location_;
    std::unique_ptr<ServerSocket> socket_;
    // Rung by each connection thread as it ends, so it is joined soon after.
    served::Doorbell finishedWorkers_;
    std::list<Worker> workers_;
};

}  // namespace tiltrix::sim
