#include "simulator/server/sim_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "platform/hid/served/peer_credentials.h"
#include "platform/hid/served/socket_location.h"
#include "simulator/server/server_connection.h"

namespace tiltrix::sim {
namespace {

// Each connection holds a thread; a runaway client must not take them all.
constexpr std::size_t kMaxConnections = 256;

}  // namespace

SimServer::SimServer()
    : SimServer([](std::function<void()> work) { return std::thread(std::move(work)); }) {}

SimServer::SimServer(ThreadStarter startThread)
    : startThread_(std::move(startThread)),
      finishedWorkers_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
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
    for (;;) {
        std::array<pollfd, 4> watched{{{socket_->ListenDescriptor(), POLLIN, 0},
                                       {stop_.Descriptor(), POLLIN, 0},
                                       {finishedWorkers_.Get(), POLLIN, 0},
                                       {socket_->DepartureDescriptor(), POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) break;
        if (watched[1].revents != 0) break;
        // A server no tool can reach any more would only linger.
        if (watched[3].revents != 0 && socket_->Vanished()) break;
        if (watched[2].revents != 0) JoinFinished();
        if (watched[0].revents != 0) AcceptWaiting();
    }
    stop_.Request();
    socket_->Close();
    stop_.MarkReleased();
    JoinAll();
}

void SimServer::AcceptWaiting() {
    for (;;) {
        hid::UniqueFd connection(
            ::accept4(socket_->ListenDescriptor(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection.IsOpen()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN: no one else waits
        }
        // Another user's process is hung up on before it can say anything.
        if (!served::IsTrustedPeer(served::PeerUid(connection.Get()), served::OwnUid())) continue;
        if (workers_.size() >= kMaxConnections) continue;
        auto finished = std::make_shared<std::atomic<bool>>(false);
        // Shared, because the work travels as a copyable function.
        auto socket = std::make_shared<hid::UniqueFd>(std::move(connection));
        std::thread thread;
        try {
            thread = startThread_([this, finished, socket] {
                ServerServices services{host_, roster_, watchers_, stop_};
                ServeConnection(std::move(*socket), services);
                finished->store(true);
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written =
                    ::write(finishedWorkers_.Get(), &one, sizeof one);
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
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(finishedWorkers_.Get(), &count, sizeof count);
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
