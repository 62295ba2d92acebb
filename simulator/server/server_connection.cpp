#include "simulator/server/server_connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/peer_credentials.h"
#include "platform/hid/served/served_limits.h"
#include "simulator/server/control_commands.h"
#include "simulator/server/hid_session.h"

namespace tiltrix::sim {
namespace {

using served::Line;

class ServerConnection {
public:
    ServerConnection(hid::UniqueFd socket, ServerServices& services)
        : socket_(std::move(socket)),
          services_(services),
          session_(services.host, served::PeerProcessId(socket_.Descriptor()).value_or(0)),
          control_(services.roster, services.stop) {}

    ~ServerConnection() {
        if (notices_.IsOpen()) services_.watchers.Unregister(notices_.Get());
    }

    void Serve() {
        for (;;) {
            std::array<pollfd, 3> watched{{{socket_.Descriptor(), POLLIN, 0},
                                           {services_.stop.Descriptor(), POLLIN, 0},
                                           {notices_.Get(), POLLIN, 0}}};
            const nfds_t count = notices_.IsOpen() ? 3 : 2;
            const int ready = ::poll(watched.data(), count, session_.PollTimeout());
            if (ready < 0 && errno != EINTR) return;
            if (watched[1].revents != 0) return;

            std::vector<Line> answers;
            if (watched[0].revents != 0 && !TakeRequests(answers)) return;
            if (count == 3 && watched[2].revents != 0) AddNotices(answers);
            session_.Progress(answers);
            for (const Line& answer : answers) {
                if (!socket_.Send(answer, served::DeadlineAfter(served::kServerSendLimit))) return;
            }
        }
    }

private:
    bool TakeRequests(std::vector<Line>& answers) {
        std::vector<Line> requests;
        const bool open = socket_.ReceiveAvailable(requests);
        for (const Line& request : requests) {
            if (HidSession::Handles(request.verb)) {
                session_.Handle(request, answers);
            } else if (ControlCommands::Handles(request.verb)) {
                answers.push_back(control_.Handle(request));
            } else if (request.verb == served::verb::kWatch && request.arguments.empty()) {
                answers.push_back(Watch(request));
            } else {
                answers.push_back(served::ErrorLine(request.sequence, "unknown request"));
            }
        }
        // Answers to what came before a hang-up are not wanted by anyone.
        return open;
    }

    Line Watch(const Line& request) {
        if (!notices_.IsOpen()) {
            notices_ = hid::UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
            if (!notices_.IsOpen()) return served::ErrorLine(request.sequence, "out of resources");
            services_.watchers.Register(notices_.Get());
        }
        return served::OkLine(request.sequence, {InterfaceCount()});
    }

    void AddNotices(std::vector<Line>& answers) {
        std::uint64_t pending = 0;
        if (::read(notices_.Get(), &pending, sizeof pending) != sizeof pending) return;
        // One notice per plug or unplug, each with the count as it is now.
        for (std::uint64_t i = 0; i < pending; ++i) {
            answers.push_back({std::string(served::verb::kChanged), 0, {InterfaceCount()}});
        }
    }

    std::string InterfaceCount() {
        return served::EncodeNumber(services_.host.EnumerateInterfaces().size());
    }

    served::LineSocket socket_;
    ServerServices& services_;
    HidSession session_;
    ControlCommands control_;
    hid::UniqueFd notices_;
};

}  // namespace

void ServeConnection(hid::UniqueFd socket, ServerServices& services) {
    ServerConnection(std::move(socket), services).Serve();
}

}  // namespace tiltrix::sim
