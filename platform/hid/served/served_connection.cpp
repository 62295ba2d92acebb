#include "platform/hid/served/served_connection.h"

#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/served_protocol.h"

namespace tiltrix::served {
std::unique_ptr<ServedConnection> ServedConnection::Open(const std::filesystem::path& socket) {
    StreamHandle connected = ConnectToServer(socket);
    if (!connected.IsOpen()) return nullptr;
    auto connection = std::unique_ptr<ServedConnection>(new ServedConnection(std::move(connected)));
    if (!connection->wake_.IsOpen()) return nullptr;
    return connection;
}

ServedConnection::ServedConnection(StreamHandle socket) : socket_(std::move(socket)) {}

ServedConnection::~ServedConnection() = default;

bool ServedConnection::IsLost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

bool ServedConnection::SendLocked(const Line& line, Deadline deadline) {
    std::lock_guard lock(sendMutex_);
    return socket_.Send(line, deadline);
}

ServedConnection::Answer ServedConnection::Call(std::string_view verb,
                                                std::vector<std::string> arguments,
                                                Deadline deadline, bool cancellable) {
    std::uint32_t sequence = 0;
    {
        std::lock_guard lock(mutex_);
        if (lost_) return {};
        sequence = nextSequence_++;
        if (nextSequence_ == 0) nextSequence_ = 1;  // 0 marks the server's notices
        waiters_[sequence].cancellable = cancellable;
    }
    if (!SendLocked({std::string(verb), sequence, std::move(arguments)}, deadline)) {
        std::lock_guard lock(mutex_);
        waiters_.erase(sequence);
        lost_ = true;
        changed_.notify_all();
        return {};
    }
    {
        std::lock_guard lock(mutex_);
        waiters_.at(sequence).sent = true;
    }
    return AwaitAnswer(sequence, deadline);
}

ServedConnection::Answer ServedConnection::AwaitAnswer(std::uint32_t sequence, Deadline deadline) {
    std::unique_lock lock(mutex_);
    for (;;) {
        Waiter& waiter = waiters_.at(sequence);
        if (waiter.answer) {
            Line answer = std::move(*waiter.answer);
            waiters_.erase(sequence);
            if (answer.verb == verb::kOk) return {Answer::Kind::Ok, std::move(answer.arguments)};
            if (answer.verb == verb::kError) {
                return {Answer::Kind::Refused, std::move(answer.arguments)};
            }
            lost_ = true;  // an answer of no known kind: the server speaks another protocol
            changed_.notify_all();
            return {};
        }
        if (waiter.cancelled) {
            waiters_.erase(sequence);
            return {Answer::Kind::Cancelled, {}};
        }
        if (lost_ || std::chrono::steady_clock::now() >= deadline) {
            waiters_.erase(sequence);
            lost_ = true;
            changed_.notify_all();
            return {};
        }
        // One waiter at a time takes lines off the socket and files them for everyone.
        if (!receiving_) {
            ReceiveOnce(lock, deadline);
        } else {
            changed_.wait_until(lock, deadline);
        }
    }
}

void ServedConnection::ReceiveOnce(std::unique_lock<std::mutex>& lock, Deadline deadline) {
    receiving_ = true;
    lock.unlock();
    Line line;
    const auto received = socket_.Receive(line, deadline, wake_.Waitable());
    if (received == LineSocket::Received::Woken) wake_.Take();
    lock.lock();
    receiving_ = false;
    if (received == LineSocket::Received::Line) File(std::move(line));
    if (received == LineSocket::Received::Closed) lost_ = true;
    changed_.notify_all();
}

void ServedConnection::File(Line line) {
    const auto waiter = waiters_.find(line.sequence);
    // Answers to cancelled requests, and notices, find no waiter.
    if (waiter != waiters_.end()) waiter->second.answer = std::move(line);
}

void ServedConnection::CancelWaitingCalls() {
    std::vector<std::uint32_t> cancelled;
    {
        std::lock_guard lock(mutex_);
        for (auto& [sequence, waiter] : waiters_) {
            if (!waiter.cancellable || !waiter.sent || waiter.cancelled || waiter.answer) continue;
            waiter.cancelled = true;
            cancelled.push_back(sequence);
        }
        if (cancelled.empty()) return;
        changed_.notify_all();
    }
    // The waiter that is taking lines off the socket sleeps in its wait on the connection,
    // not on the condition.
    wake_.Ring();
    // The server need not hear of it for the cancel to take effect here; telling it keeps
    // the report that arrives next for the next read. Only a report the server handed out
    // just before the cancel reached it is lost, with the answer it came in.
    for (const auto sequence : cancelled) {
        SendLocked({std::string(verb::kCancel), sequence, {}}, DeadlineAfter(kAnswerMargin));
    }
}

}  // namespace tiltrix::served
