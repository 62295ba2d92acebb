#include "simulator/server/server_connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/peer_credentials.h"
#include "platform/hid/served/served_protocol.h"
#include "simulator/server/connection_limits.h"
#include "simulator/server/control_commands.h"
#include "simulator/server/hid_session.h"

namespace tiltrix::sim {
namespace {

using served::Line;

class ServerConnection {
public:
    ServerConnection(hid::UniqueFd socket, ServerServices& services)
        : channel_(std::move(socket)),
          services_(services),
          session_(services.host, served::PeerProcessId(channel_.Descriptor()).value_or(0)),
          control_(services.roster, services.stop) {}

    ~ServerConnection() {
        if (notices_.IsOpen()) services_.watchers.Unregister(notices_.Get());
    }

    ConnectionRecord Serve() {
        for (;;) {
            std::array<pollfd, 3> watched{{{channel_.Descriptor(), channel_.WantedEvents(), 0},
                                           {services_.stop.Descriptor(), POLLIN, 0},
                                           {notices_.Get(), POLLIN, 0}}};
            const nfds_t count = notices_.IsOpen() ? 3 : 2;
            const int ready = ::poll(watched.data(), count, PollTimeout());
            if (ready < 0 && errno != EINTR) return Record(false);
            if (ready < 0) continue;
            if (watched[1].revents != 0) return Record(true);

            channel_.Serve(watched[0].revents);
            TakeRequests();
            if (count == 3 && watched[2].revents != 0) SendNotices();
            std::vector<Line> answers;
            session_.Progress(answers);
            SendAll(answers);
            channel_.CheckStall();
            if (channel_.Ended()) return Record(false);
        }
    }

private:
    int PollTimeout() const {
        // Requests already taken in are worked through without waiting, a batch a wake.
        if (channel_.MayHaveRequest()) return 0;
        int timeout = session_.PollTimeout();
        if (const auto moveBy = channel_.SendDeadline()) {
            const int left = served::PollTimeoutUntil(*moveBy);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        return timeout;
    }

    ConnectionRecord Record(bool serverStopped) const {
        return {serverStopped, channel_.Status(), channel_.MostBuffered()};
    }

    void TakeRequests() {
        for (std::size_t taken = 0; taken < kRequestsPerWake; ++taken) {
            const auto request = channel_.NextRequest();
            if (!request) return;
            std::vector<Line> answers;
            Answer(*request, answers);
            SendAll(answers);
        }
    }

    void Answer(const Line& request, std::vector<Line>& answers) {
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

    void SendAll(const std::vector<Line>& answers) {
        for (const Line& answer : answers) channel_.Send(answer);
    }

    Line Watch(const Line& request) {
        if (!notices_.IsOpen()) {
            notices_ = hid::UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
            if (!notices_.IsOpen()) return served::ErrorLine(request.sequence, "out of resources");
            services_.watchers.Register(notices_.Get());
        }
        return served::OkLine(request.sequence, {InterfaceCount()});
    }

    void SendNotices() {
        std::uint64_t pending = 0;
        if (::read(notices_.Get(), &pending, sizeof pending) != sizeof pending) return;
        // One notice per plug or unplug, each with the count as it is now.
        for (std::uint64_t i = 0; i < pending && !channel_.Ended(); ++i) {
            channel_.Send({std::string(served::verb::kChanged), 0, {InterfaceCount()}});
        }
    }

    std::string InterfaceCount() {
        return served::EncodeNumber(services_.host.EnumerateInterfaces().size());
    }

    PeerChannel channel_;
    ServerServices& services_;
    HidSession session_;
    ControlCommands control_;
    hid::UniqueFd notices_;
};

}  // namespace

ConnectionRecord ServeConnection(hid::UniqueFd socket, ServerServices& services) {
    return ServerConnection(std::move(socket), services).Serve();
}

}  // namespace tiltrix::sim
