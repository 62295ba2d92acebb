#include "simulator/server/sim_server.h"

#include <array>
#include <system_error>

#include "platform/hid/served/socket_location.h"
#include "simulator/server/server_connection.h"

namespace tiltrix::sim {
namespace {

// Each connection holds a thread; a runaway client must not take them all. No wait watches
// more than a few objects (this loop four, each connection's thread four), so the limit
// of 64 objects a Windows wait can watch never bounds the connections.
constexpr std::size_t kMaxConnections = 256;

}  // namespace

SimServer::SimServer()
    : SimServer([](std::function<void()> work) { return std::thread(std::move(work)); }) {}

SimServer::SimServer(ThreadStarter startThread) : startThread_(std::move(startThread)) {
    // A server runs for days: a record of every transfer would only grow.
    host_.SetWireRecording(false);
    host_.SetDeviceChangeCallback([this] { watchers_.NotifyAll(); });
}

SimServer::~SimServer() {
    stop_.Request();
    JoinAll();
    host_.SetDeviceChangeCallback(nullptr);
}

std::optional<std::string> SimServer::Start() {
    std::string refusal;
    location_ = served::ServedSocketLocation();
    socket_ = ServerSocket::Open(location_, refusal);
    if (!socket_) return refusal;
    return std::nullopt;
}

void SimServer::Run() {
    constexpr int kStop = 0, kFinished = 1, kArrival = 2, kDeparture = 3;
    for (;;) {
        const std::array<hid::NoticeWaitable, 4> watched{
            stop_.Waitable(), finishedWorkers_.Waitable(), socket_->ArrivalWaitable(),
            socket_->DepartureWaitable()};
        const int ready = served::WaitForAny(watched, served::kWaitForever);
        if (ready == served::kWaitFailed || ready == kStop || stop_.Requested()) break;
        // A server no tool can reach any more would only linger.
        if (ready == kDeparture && socket_->Vanished()) break;
        if (ready == kFinished) JoinFinished();
        if (ready == kArrival) {
            AcceptWaiting();
            if (socket_->Vanished()) break;
        }
    }
    stop_.Request();
    socket_->Close();
    stop_.MarkReleased();
    JoinAll();
}

void SimServer::AcceptWaiting() {
    while (auto connection = socket_->Accept()) {
        if (workers_.size() >= kMaxConnections) continue;
        auto finished = std::make_shared<std::atomic<bool>>(false);
        // Shared, because the work travels as a copyable function.
        auto socket = std::make_shared<served::StreamHandle>(std::move(*connection));
        std::thread thread;
        try {
            thread = startThread_([this, finished, socket] {
                ServerServices services{host_, roster_, watchers_, stop_};
                ServeConnection(std::move(*socket), services);
                finished->store(true);
                finishedWorkers_.Ring();
            });
        } catch (const std::system_error&) {
            // Out of threads: this peer is hung up on (the work and its socket are gone
            // with the failed start); those already served go on.
            continue;
        }
        workers_.push_back({std::move(thread), std::move(finished)});
    }
}

void SimServer::JoinFinished() {
    finishedWorkers_.Take();
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.finished->load()) return false;
        worker.thread.join();
        return true;
    });
}

void SimServer::JoinAll() {
    for (auto& worker : workers_) worker.thread.join();
    workers_.clear();
}

}  // namespace tiltrix::sim
