/*
 * Turns each operation on a device handle into one request on the handle's own connection and
 * decodes the answer. Attributes and capabilities come from the facts stored at the open and need
 * no exchange. The other operations wait for the server under a deadline, and a refusal, a lost
 * connection or a malformed answer becomes that operation's failure value. Reading, writing,
 * flushing and session calls also need transfers_, which a query handle lacks.
 */
#include "platform/hid/served/served_device.h"

#include <algorithm>

#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/session_protocol.h"

namespace tiltrix::hid {
namespace {

using served::ServedConnection;
using Kind = ServedConnection::Answer::Kind;

}  // namespace

// The test of connection_ relies on the member order in the class: connection_ is declared before
// transfers_ and so already holds the pointer. A handle without a connection thus never transfers,
// and the methods that test transfers_ need no null check.
ServedDevice::ServedDevice(std::optional<served::InterfaceFacts> facts,
                           std::unique_ptr<ServedConnection> connection, bool transfers)
    : facts_(std::move(facts)),
      connection_(std::move(connection)),
      transfers_(transfers && connection_) {}

ServedDevice::~ServedDevice() = default;

std::optional<HidAttributes> ServedDevice::Attributes() {
    return facts_ ? std::optional(facts_->attributes) : std::nullopt;
}

std::optional<HidCaps> ServedDevice::Capabilities() {
    return facts_ ? std::optional(facts_->caps) : std::nullopt;
}

// Asked of the server each time, as a module would be asked: a handle of a module that
// was unplugged since has no serial any more.
std::optional<std::u16string> ServedDevice::SerialNumber() {
    if (!facts_ || !connection_) return std::nullopt;
    const auto answer =
        connection_->Call(served::verb::kSerial, {}, served::DeadlineAfter(served::kAnswerMargin));
    if (answer.kind != Kind::Ok || answer.values.size() != 1) return std::nullopt;
    auto serial = served::DecodeSerial(answer.values[0]);
    // DecodeSerial has two levels: the outer one is empty for a malformed token, the inner one for
    // a module without a serial. Both come out as no serial.
    return serial ? std::move(*serial) : std::nullopt;
}

bool ServedDevice::Write(std::span<const std::uint8_t> report) {
    if (!transfers_) return false;
    // A longer report is cut to the protocol's limit, and the result then speaks for the part that
    // was sent.
    const auto sent = report.first(std::min(report.size(), served::kMaxReportLength));
    const auto answer = connection_->Call(served::verb::kWrite, {served::EncodeBytes(sent)},
                                          served::DeadlineAfter(served::kAnswerMargin));
    return answer.kind == Kind::Ok;
}

ReadResult ServedDevice::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
    if (!transfers_ || buffer.empty()) return {ReadStatus::Failed, 0};
    // A negative timeout becomes zero, since the number goes to the server unsigned. With 200 ms
    // the server is told 200, and the call here gives up after 700. Near the largest duration the
    // sum would overflow, so the limit stays at the maximum.
    const auto wait = std::max(timeout, std::chrono::milliseconds::zero());
    // The server keeps the time limit; ours only bounds a server that does not.
    const auto limit = wait > std::chrono::milliseconds::max() - served::kAnswerMargin
                           ? std::chrono::milliseconds::max()
                           : wait + served::kAnswerMargin;
    const auto maxLength = std::min(buffer.size(), served::kMaxReportLength);
    const auto answer =
        connection_->Call(served::verb::kRead,
                          {served::EncodeNumber(static_cast<std::uint64_t>(wait.count())),
                           served::EncodeNumber(maxLength)},
                          served::DeadlineAfter(limit), /*cancellable=*/true);
    // This is a cancel made on this side by CancelPendingRead; a cancelled status reported by the
    // server arrives through the decoded outcome instead.
    if (answer.kind == Kind::Cancelled) return {ReadStatus::Cancelled, 0};
    if (answer.kind != Kind::Ok) return {ReadStatus::Failed, 0};
    const auto outcome = served::DecodeReadOutcome(answer.values);
    if (!outcome) return {ReadStatus::Failed, 0};
    // The decoder bounds a report by the protocol's limit, not by this buffer, so an answer longer
    // than was asked for must be cut before the copy.
    const std::size_t length = std::min(outcome->report.size(), buffer.size());
    std::copy_n(outcome->report.begin(), length, buffer.begin());
    return {outcome->status, length};
}

std::optional<std::size_t> ServedDevice::Flush() {
    if (!transfers_) return std::nullopt;
    const auto answer =
        connection_->Call(served::verb::kFlush, {}, served::DeadlineAfter(served::kAnswerMargin));
    if (answer.kind != Kind::Ok || answer.values.size() != 1) return std::nullopt;
    const auto dropped = served::DecodeNumber(answer.values[0], served::kMaxFlushedReports);
    if (!dropped) return std::nullopt;
    return static_cast<std::size_t>(*dropped);
}

void ServedDevice::CancelPendingRead() {
    // Read is the one call here made cancellable, so a write or flush waiting on another thread
    // goes on.
    if (transfers_) connection_->CancelWaitingCalls();
}

SessionClaim ServedDevice::ClaimSession(const SessionHolder& claimant) {
    if (!transfers_) return {SessionStatus::Failed, std::nullopt};
    const auto answer =
        connection_->Call(served::verb::kSession, {served::ProgramToken(claimant.program)},
                          served::DeadlineAfter(served::kAnswerMargin));
    if (answer.kind != Kind::Ok) return {SessionStatus::Failed, std::nullopt};
    return served::DecodeSessionClaim(answer.values)
        .value_or(SessionClaim{SessionStatus::Failed, std::nullopt});
}

void ServedDevice::ReleaseSession(AnswersDue due) {
    if (!transfers_) return;
    // The answer is waited for but not looked at: the caller has no result to receive, and a
    // failure changes nothing here.
    connection_->Call(served::verb::kRelease, served::EncodeAnswersDue(due),
                      served::DeadlineAfter(served::kAnswerMargin));
}

}  // namespace tiltrix::hid
