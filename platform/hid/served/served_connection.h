#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/doorbell.h"
#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/stream_handle.h"

namespace tiltrix::served {

// A tool's connection to the simulator. Requests from several threads may wait at once;
// each answer goes to the request with its sequence number, and an answer that nobody
// waits for any more (its request was cancelled) is dropped.
class ServedConnection {
public:
    // Null when no server of this user answers at `socket`.
    static std::unique_ptr<ServedConnection> Open(const std::filesystem::path& socket);
    ~ServedConnection();

    struct Answer {
        enum class Kind {
            Ok,
            Refused,    // ERR: the server could not do it
            Cancelled,  // CancelWaitingCalls ended the wait
            Lost,       // the server hung up, broke the protocol or missed the deadline
        };
        Kind kind = Kind::Lost;
        std::vector<std::string> values;  // OK's results, or ERR's reason in words
    };

    // Sends one request and waits for its answer until `deadline`. A server that misses
    // the deadline is taken for hung: the connection is lost, and every later call fails
    // at once, as calls on an unplugged device do.
    Answer Call(std::string_view verb, std::vector<std::string> arguments, Deadline deadline,
                bool cancellable = false);
    // Ends the cancellable calls waiting now and asks the server to drop them; a call
    // that starts later is not affected.
    void CancelWaitingCalls();

    bool IsLost() const;

private:
    struct Waiter {
        bool cancellable = false;
        // Only a request that is on its way can be cancelled, so that the server always
        // hears of the request before it hears of the cancel.
        bool sent = false;
        bool cancelled = false;
        std::optional<Line> answer;
    };

    explicit ServedConnection(StreamHandle socket);

    Answer AwaitAnswer(std::uint32_t sequence, Deadline deadline);
    // One turn of taking a line off the socket while the lock is released.
    void ReceiveOnce(std::unique_lock<std::mutex>& lock, Deadline deadline);
    void File(Line line);
    bool SendLocked(const Line& line, Deadline deadline);

    LineSocket socket_;
    Doorbell wake_;
    std::mutex sendMutex_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint32_t, Waiter> waiters_;
    std::uint32_t nextSequence_ = 1;
    bool receiving_ = false;
    bool lost_ = false;
};

}  // namespace tiltrix::served
