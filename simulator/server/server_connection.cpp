/*
 * Runs one connection's loop on the caller's thread. Each turn waits for the socket, the stop
 * signal or a change notice, then moves bytes, answers a batch of requests, passes on notices,
 * collects the session's later answers and checks for a stall. Requests go by verb to the session,
 * to the control commands or to the watch kept here. The loop ends on a stop, a failed wait or an
 * ended channel.
 */
#include "simulator/server/server_connection.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/doorbell.h"
#include "platform/hid/served/served_protocol.h"
#include "simulator/server/connection_limits.h"
#include "simulator/server/control_commands.h"
#include "simulator/server/hid_session.h"

namespace tiltrix::sim {
namespace {

using served::Line;

class ServerConnection {
public:
    ServerConnection(served::StreamHandle socket, ServerServices& services)
        : channel_(std::move(socket)),
          services_(services),
          session_(services.host, channel_.PeerProcessId().value_or(0)),
          control_(services.roster, services.stop) {}

    // Runs before the members are destroyed, so the doorbell leaves the registry while it still
    // exists.
    ~ServerConnection() {
        if (notices_) services_.watchers.Unregister(*notices_);
    }

    ConnectionRecord Serve() {
        for (;;) {
            const std::array<hid::NoticeWaitable, 2> others{
                services_.stop.Waitable(),
                notices_ ? notices_->Waitable() : hid::kNoNoticeWaitable};
            const auto woke = channel_.Wait(PollTimeout(), others);
            if (woke.what == served::ByteStream::Woke::Failed) return Record(false);
            if (services_.stop.Requested()) return Record(true);

            channel_.Serve();
            TakeRequests();
            if (notices_) SendNotices();
            std::vector<Line> answers;
            session_.Progress(answers);
            SendAll(answers);
            channel_.CheckStall();
            if (channel_.Ended()) return Record(false);
        }
    }

private:
    // A negative session timeout means no limit, so it can't go through std::min, which would pick
    // it and sleep past the send deadline. With -1 and 200 ms left the result is 200; with 50 and
    // 200 it is 50.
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

    // After a stop or a failed wait the channel's state can still be Open, as neither ends the
    // channel.
    ConnectionRecord Record(bool serverStopped) const {
        return {serverStopped, channel_.Status(), channel_.MostBuffered()};
    }

    // The batch limit keeps a long backlog from holding off the stop check, notices and session
    // progress. What is left over makes the next poll timeout 0. If a Send ends the channel, the
    // next NextRequest gives nothing and the batch stops.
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
        if (!notices_) {
            auto notices = std::make_unique<served::Doorbell>();
            if (!notices->IsOpen()) return served::ErrorLine(request.sequence, "out of resources");
            notices_ = std::move(notices);
            // Registered before the count below is read: a module plugged in between then rings
            // the doorbell, where the reverse order would lose that change. A repeated watch keeps
            // the same doorbell and just gets the current count.
            services_.watchers.Register(*notices_);
        }
        return served::OkLine(request.sequence, {InterfaceCount()});
    }

    void SendNotices() {
        const std::uint64_t pending = notices_->Take();
        // One notice per plug or unplug, each with the count as it is now.
        for (std::uint64_t i = 0; i < pending && !channel_.Ended(); ++i) {
            // Sequence 0 stands where an answer carries its request's number. Three pending
            // changes with 5 interfaces now present give three lines that all say 5.
            channel_.Send({std::string(served::verb::kChanged), 0, {InterfaceCount()}});
        }
    }

    std::string InterfaceCount() {
        return served::EncodeNumber(services_.host.EnumerateInterfaces().size());
    }

    // Must stay ahead of session_, whose initializer asks the channel for the peer's process id.
    PeerChannel channel_;
    ServerServices& services_;
    HidSession session_;
    ControlCommands control_;
    std::unique_ptr<served::Doorbell> notices_;
};

}  // namespace

ConnectionRecord ServeConnection(served::StreamHandle socket, ServerServices& services) {
    return ServerConnection(std::move(socket), services).Serve();
}

}  // namespace tiltrix::sim
