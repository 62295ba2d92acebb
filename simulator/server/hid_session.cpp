/*
 * Carries out the HID requests of one connection against the host and turns the results into
 * answer lines. Handle answers most requests before it returns; a READ joins the queue reads_ and
 * is answered by Progress, at once or in a later call. The connection therefore has to call
 * Progress again within the time PollTimeout gives. device_ is the interface opened for reading
 * and writing, and probe_ the one last asked for facts. A read is queued only when device_ is set,
 * and device_ is not reset afterwards, so Progress may use it without a check.
 */
#include "simulator/server/hid_session.h"

#include <algorithm>
#include <limits>

#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/session_protocol.h"

namespace tiltrix::sim {
namespace {

using served::Line;
using served::ReadOutcome;
namespace verb = served::verb;

// The timeout ends up in a signed 64-bit count of milliseconds; a larger number would turn
// negative in the cast.
constexpr std::uint64_t kLongestTimeout = std::numeric_limits<std::int64_t>::max();
// Tools read on one or two threads; more waiting reads mean a client gone astray.
constexpr std::size_t kMaxWaitingReads = 16;

// This decides whether an open worked: the device has to be valid and give both its attributes and
// its capabilities, otherwise the caller treats it as not opened.
std::optional<served::InterfaceFacts> FactsOf(hid::HidDevice& device) {
    const auto attributes = device.Attributes();
    const auto caps = device.Capabilities();
    if (!device.IsValid() || !attributes || !caps) return std::nullopt;
    return served::InterfaceFacts{*attributes, *caps, device.SerialNumber()};
}

Line Malformed(const Line& request) {
    return served::ErrorLine(request.sequence, "malformed " + request.verb + " request");
}

// Callers pass an empty outcome for a read that failed or had no open interface, so a failed read
// still travels in an OK line.
Line ReadAnswer(std::uint32_t sequence, const ReadOutcome& outcome) {
    return served::OkLine(sequence, served::EncodeReadOutcome(outcome));
}

}  // namespace

HidSession::HidSession(hid::HidHost& host, std::int64_t peerProcessId)
    : host_(host), peerProcessId_(peerProcessId) {}

HidSession::~HidSession() = default;

bool HidSession::Handles(std::string_view name) {
    for (const auto known :
         {verb::kList, verb::kFacts, verb::kOpen, verb::kWrite, verb::kRead, verb::kFlush,
          verb::kCancel, verb::kSerial, verb::kSession, verb::kRelease}) {
        if (name == known) return true;
    }
    return false;
}

// READ and CANCEL get the whole list because they may add no answer or several; the others add
// exactly one. A verb that Handles does not know falls through without an answer.
void HidSession::Handle(const Line& request, std::vector<Line>& answers) {
    const std::string_view name = request.verb;
    if (name == verb::kRead) return Read(request, answers);
    if (name == verb::kCancel) return Cancel(request, answers);
    if (name == verb::kList) return answers.push_back(List(request));
    if (name == verb::kFacts) return answers.push_back(Facts(request));
    if (name == verb::kOpen) return answers.push_back(Open(request));
    if (name == verb::kWrite) return answers.push_back(Write(request));
    if (name == verb::kFlush) return answers.push_back(Flush(request));
    if (name == verb::kSerial) return answers.push_back(Serial(request));
    if (name == verb::kSession) return answers.push_back(ClaimSession(request));
    if (name == verb::kRelease) return answers.push_back(ReleaseSession(request));
}

Line HidSession::List(const Line& request) {
    if (!request.arguments.empty()) return Malformed(request);
    return served::OkLine(request.sequence, host_.EnumerateInterfaces());
}

Line HidSession::Facts(const Line& request) {
    if (request.arguments.size() != 1) return Malformed(request);
    auto probe = host_.Open(request.arguments[0], hid::OpenMode::Query);
    const auto facts = FactsOf(*probe);
    if (!facts) return served::ErrorLine(request.sequence, "no such interface");
    // The old probe is replaced only after the new one gave its facts, so a failed request leaves
    // Serial with the interface it had.
    probe_ = std::move(probe);
    return served::OkLine(request.sequence, served::EncodeFacts(*facts));
}

Line HidSession::Open(const Line& request) {
    if (request.arguments.size() != 1) return Malformed(request);
    // A connection opens one interface and keeps it until the session is destroyed; a second open
    // is refused and leaves the first untouched.
    if (device_) return served::ErrorLine(request.sequence, "an interface is open already");
    auto device = host_.Open(request.arguments[0], hid::OpenMode::ReadWrite);
    const auto facts = FactsOf(*device);
    if (!facts) return served::ErrorLine(request.sequence, "cannot open the interface");
    // Stored only once the facts are known, so after a failed open the peer can try again on the
    // same connection.
    device_ = std::move(device);
    return served::OkLine(request.sequence, served::EncodeFacts(*facts));
}

Line HidSession::Write(const Line& request) {
    if (request.arguments.size() != 1) return Malformed(request);
    const auto report = served::DecodeBytes(request.arguments[0]);
    if (!report) return Malformed(request);
    // A missing interface and a write the device declined give the same answer.
    if (!device_ || !device_->Write(*report)) {
        return served::ErrorLine(request.sequence, "write failed");
    }
    return served::OkLine(request.sequence);
}

Line HidSession::Flush(const Line& request) {
    if (!request.arguments.empty()) return Malformed(request);
    const auto dropped = device_ ? device_->Flush() : std::nullopt;
    // This tests for a missing count and not for zero: a flush that found nothing to drop succeeds
    // and answers 0.
    if (!dropped) return served::ErrorLine(request.sequence, "flush failed");
    return served::OkLine(request.sequence, {served::EncodeNumber(*dropped)});
}

// Asked of the interface each time, so a handle of an unplugged module learns it has none.
Line HidSession::Serial(const Line& request) {
    if (!request.arguments.empty()) return Malformed(request);
    // The open interface takes precedence; the probe serves a connection that has only asked for
    // facts.
    hid::HidDevice* held = device_ ? device_.get() : probe_.get();
    if (!held) return served::ErrorLine(request.sequence, "no interface is held");
    return served::OkLine(request.sequence, {served::EncodeSerial(held->SerialNumber())});
}

// The program's name is the peer's word, passed on for people to read; the process is the
// kernel's.
Line HidSession::ClaimSession(const Line& request) {
    if (request.arguments.size() != 1) return Malformed(request);
    if (!device_) return served::ErrorLine(request.sequence, "no interface is open");
    // The name comes from the request through ProgramToken, while the process id is the one given
    // to the constructor, so a peer cannot choose it in its request.
    const hid::SessionHolder claimant{served::ProgramToken(request.arguments[0]), peerProcessId_};
    const auto claim = device_->ClaimSession(claimant);
    // Only a failed claim becomes an error line. Every other status goes out in an OK line, so the
    // peer has to read the encoded claim to learn how it ended.
    if (claim.status == hid::SessionStatus::Failed) {
        return served::ErrorLine(request.sequence, "no session on this interface");
    }
    return served::OkLine(request.sequence, served::EncodeSessionClaim(claim));
}

Line HidSession::ReleaseSession(const Line& request) {
    const auto due = served::DecodeAnswersDue(request.arguments);
    if (!due) return Malformed(request);
    // Without an open interface there is nothing to release, and the request still succeeds.
    if (device_) device_->ReleaseSession(*due);
    return served::OkLine(request.sequence);
}

void HidSession::Read(const Line& request, std::vector<Line>& answers) {
    // The count is tested before either argument is indexed; with any count but two, both values
    // stay empty and the request is malformed.
    const auto timeout = request.arguments.size() == 2
                             ? served::DecodeNumber(request.arguments[0], kLongestTimeout)
                             : std::nullopt;
    const auto maxLength =
        request.arguments.size() == 2
            ? served::DecodeNumber(request.arguments[1], served::kMaxReportLength)
            : std::nullopt;
    // The length is bounded above by the decoder and below here, because Progress allocates a
    // buffer of that size for each attempt.
    if (!timeout || !maxLength || *maxLength == 0) return answers.push_back(Malformed(request));
    if (!device_) return answers.push_back(ReadAnswer(request.sequence, {}));
    // Sixteen reads may wait; the seventeenth gets an error and those already queued stay.
    if (reads_.size() >= kMaxWaitingReads) {
        return answers.push_back(served::ErrorLine(request.sequence, "too many waiting reads"));
    }
    const std::chrono::milliseconds wait(static_cast<std::chrono::milliseconds::rep>(*timeout));
    reads_.push_back({request.sequence, served::DeadlineAfter(wait), *maxLength});
    // Run at once so that a report already there is delivered without waiting for the next poll.
    // Older reads are still served first, because the new one stands at the back.
    Progress(answers);
}

void HidSession::Cancel(const Line& request, std::vector<Line>& answers) {
    // A CANCEL carries the sequence number of the READ it means, and the answer below is that
    // READ's own. The request therefore gets no second answer of its own.
    const auto read = std::find_if(reads_.begin(), reads_.end(), [&](const PendingRead& r) {
        return r.sequence == request.sequence;
    });
    // A read that has already been answered is past cancelling.
    if (read == reads_.end()) return;
    reads_.erase(read);
    answers.push_back(ReadAnswer(request.sequence, {hid::ReadStatus::Cancelled, {}}));
}

void HidSession::Progress(std::vector<Line>& answers) {
    // Reports go to the reads in the order they were asked for.
    while (!reads_.empty()) {
        const PendingRead read = reads_.front();
        std::vector<std::uint8_t> buffer(read.maxLength);
        // A wait of zero keeps the call from blocking the connection; the waiting is done by the
        // caller between two calls of Progress.
        const auto result = device_->Read(buffer, std::chrono::milliseconds(0));
        if (result.status == hid::ReadStatus::Ok) {
            buffer.resize(result.length);
            answers.push_back(ReadAnswer(read.sequence, {hid::ReadStatus::Ok, std::move(buffer)}));
            reads_.pop_front();
        } else if (result.status == hid::ReadStatus::Failed) {
            // The reads all share one device, so a failure ends every one of them and not just the
            // first.
            for (const auto& failed : reads_) answers.push_back(ReadAnswer(failed.sequence, {}));
            reads_.clear();
        } else {
            // No report is left, so the reads further back cannot be served either.
            break;
        }
    }
    // Deadlines are looked at after the reports, so a read whose time is up still gets a report
    // that is already there.
    const auto now = std::chrono::steady_clock::now();
    // The condition also adds the answer, which works because erase_if applies it exactly once to
    // each read.
    std::erase_if(reads_, [&](const PendingRead& read) {
        if (now < read.deadline) return false;
        answers.push_back(ReadAnswer(read.sequence, {hid::ReadStatus::TimedOut, {}}));
        return true;
    });
}

int HidSession::PollTimeout() const {
    if (reads_.empty()) return -1;
    auto soonest = reads_.front().deadline;
    // The queue is in order of arrival and not of deadline: behind a read with 5000 ms left, one
    // with 100 ms sets the wait.
    for (const auto& read : reads_) soonest = std::min(soonest, read.deadline);
    // The upper bound brings Progress back to look for new reports even when the nearest deadline
    // is far off.
    return std::min(served::PollTimeoutUntil(soonest),
                    static_cast<int>(served::kPendingReadInterval.count()));
}

}  // namespace tiltrix::sim
