// The flooding client, on the same bytes on every system.
#ifndef _WIN32
#include <fcntl.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_protocol.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::sim::test_support {
namespace {

// The most requests put into one batch, whether or not the client reads answers.
constexpr std::size_t kFloodBatch = 256;

// The flooding client's state between its writes and reads.
class Flooder {
public:
    Flooder(served::ByteStream& stream, const FloodPlan& plan) : stream_(stream), plan_(plan) {}

    // Ends on a hang-up, on completion, on a failed wait or at the deadline. It asks to wake for
    // writing only while bytes are pending, so a reading client with a full window sleeps until
    // answers come.
    FloodOutcome Run(served::Deadline deadline) {
        while (!outcome_.hungUp && !Done() && std::chrono::steady_clock::now() < deadline) {
            Refill();
            const auto woke = stream_.Wait(plan_.readsAnswers, !pending_.empty(),
                                           served::PollTimeoutUntil(deadline));
            if (woke.what == served::ByteStream::Woke::Failed) break;
            if (woke.what != served::ByteStream::Woke::Stream) continue;
            if (!pending_.empty()) Write();
            if (plan_.readsAnswers) Read();
        }
        return outcome_;
    }

private:
    // A client that does not read is done once its last batch is written; one that reads also
    // waits for the answers.
    bool Done() const {
        return outcome_.requestsSent == plan_.requests && pending_.empty() &&
               (!plan_.readsAnswers || outcome_.answersInOrder == plan_.requests ||
                outcome_.strayAnswer);
    }

    void Refill() {
        if (!pending_.empty()) return;
        inBatch_ = 0;
        // The window bounds the requests still unanswered: with a window of 8, 20 asked and 15
        // answered, there is room for 3 more.
        const std::size_t room =
            plan_.readsAnswers ? plan_.window - (asked_ - outcome_.answersInOrder) : kFloodBatch;
        while (inBatch_ < std::min(kFloodBatch, room) && asked_ < plan_.requests) {
            // Counting before encoding makes the first sequence number 1, which is what Check
            // expects first.
            ++asked_;
            ++inBatch_;
            pending_ += served::EncodeLine(
                {std::string(served::verb::kModules), static_cast<std::uint32_t>(asked_), {}});
        }
    }

    void Write() {
        // The result is the number of bytes the stream took, not the number remaining; a partial
        // write keeps its tail for the next round.
        const auto left = stream_.Push(pending_);
        if (!left) {
            outcome_.hungUp = true;  // the server has gone
            return;
        }
        pending_.erase(0, *left);
        // A batch counts as sent only when its last byte has gone.
        if (pending_.empty()) outcome_.requestsSent += inBatch_;
    }

    // Everything that has come, as a client that reads as it asks does.
    void Read() {
        for (;;) {
            std::array<char, 4096> chunk;
            std::size_t got = 0;
            switch (stream_.Receive(chunk, got)) {
                case served::ByteStream::Took::Empty:
                    return;
                case served::ByteStream::Took::Closed:
                    outcome_.hungUp = true;
                    return;
                case served::ByteStream::Took::Got:
                    break;
            }
            framer_.Append(std::string_view(chunk.data(), got));
            while (const auto text = framer_.Next()) Check(*text);
        }
    }

    void Check(const std::string& text) {
        const auto line = served::DecodeLine(text);
        const bool expected = line && line->verb == served::verb::kOk &&
                              line->sequence == outcome_.answersInOrder + 1;
        // After one stray answer no later one is counted, even if its number would fit.
        if (!expected || outcome_.strayAnswer) {
            outcome_.strayAnswer = true;
            return;
        }
        ++outcome_.answersInOrder;
        // Runs on the thread that called Flood, with the count already raised.
        if (plan_.onAnswer) plan_.onAnswer(outcome_.answersInOrder);
    }

    served::ByteStream& stream_;
    // Held by reference, so the plan must outlive the run.
    const FloodPlan& plan_;
    FloodOutcome outcome_;
    std::size_t asked_ = 0;
    std::string pending_;
    std::size_t inBatch_ = 0;
    served::LineFramer framer_;
};

}  // namespace

FloodOutcome Flood(served::ByteStream& client, const FloodPlan& plan,
                   std::chrono::milliseconds limit) {
    return Flooder(client, plan).Run(served::DeadlineAfter(limit));
}

#ifndef _WIN32
FloodOutcome Flood(int socket, const FloodPlan& plan, std::chrono::milliseconds limit) {
    // A stream of its own on the same connection; the caller's descriptor stays open.
    served::ByteStream stream(hid::UniqueFd(::fcntl(socket, F_DUPFD_CLOEXEC, 0)));
    return Flood(stream, plan, limit);
}
#endif

}  // namespace tiltrix::sim::test_support
