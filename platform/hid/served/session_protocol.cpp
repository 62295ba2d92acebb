/*
 * Turns a session claim and the answers-due mark into argument tokens and back, keeping no state
 * between calls. The encoders give only the arguments, without verb or sequence number. The
 * decoders check the number of tokens as well as the words, so one token too many voids the whole
 * answer.
 */
#include "platform/hid/served/session_protocol.h"

#include <limits>

#include "platform/hid/served/served_protocol.h"

namespace tiltrix::served {
namespace {

constexpr char kStandIn = '_';
// The largest id that still fits the signed field of SessionHolder, so the cast in
// DecodeSessionClaim cannot change the value.
constexpr std::uint64_t kMaxProcessId = std::numeric_limits<std::int64_t>::max();

bool KeptInName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '+' || c == '-';
}

}  // namespace

std::string ProgramToken(std::string_view program) {
    // The cut counts bytes and may split a multi-byte character. That does no harm, since each
    // byte outside ASCII becomes '_' on its own: a two-byte letter turns into "__".
    program = program.substr(0, kMaxProgramNameLength);
    if (program.empty()) return std::string(kNone);
    std::string token(program);
    for (char& c : token) {
        if (!KeptInName(c)) c = kStandIn;
    }
    return token;
}

std::vector<std::string> EncodeSessionClaim(const hid::SessionClaim& claim) {
    if (claim.status == hid::SessionStatus::Held) {
        std::vector<std::string> tokens{std::string(kSessionHeldToken)};
        if (claim.left == hid::AnswersDue::MayStillCome) tokens.emplace_back(kAnswersDueToken);
        return tokens;
    }
    // Any status but Held and Busy gives no tokens, and DecodeSessionClaim refuses an empty list.
    if (claim.status != hid::SessionStatus::Busy) return {};
    if (!claim.holder) return {std::string(kSessionBusyToken)};
    // A negative process id is sent as 0. Cast directly, -1 would become 18446744073709551615,
    // which is above kMaxProcessId and would make the decoder refuse the answer.
    return {std::string(kSessionBusyToken), ProgramToken(claim.holder->program),
            EncodeNumber(
                static_cast<std::uint64_t>(std::max<std::int64_t>(claim.holder->processId, 0)))};
}

std::optional<hid::SessionClaim> DecodeSessionClaim(std::span<const std::string> tokens) {
    if (!tokens.empty() && tokens[0] == kSessionHeldToken) {
        const auto left = DecodeAnswersDue(tokens.subspan(1));
        if (!left) return std::nullopt;
        return hid::SessionClaim{hid::SessionStatus::Held, std::nullopt, *left};
    }
    if (tokens.empty() || tokens[0] != kSessionBusyToken) return std::nullopt;
    if (tokens.size() == 1) return hid::SessionClaim{hid::SessionStatus::Busy, std::nullopt};
    // A busy answer names both program and process or neither, so two tokens are malformed.
    if (tokens.size() != 3) return std::nullopt;
    const auto process = DecodeNumber(tokens[2], kMaxProcessId);
    if (!process) return std::nullopt;
    const std::string program = tokens[1] == kNone ? std::string() : tokens[1];
    return hid::SessionClaim{hid::SessionStatus::Busy,
                             hid::SessionHolder{program, static_cast<std::int64_t>(*process)}};
}

std::vector<std::string> EncodeAnswersDue(hid::AnswersDue due) {
    if (due == hid::AnswersDue::None) return {};
    return {std::string(kAnswersDueToken)};
}

std::optional<hid::AnswersDue> DecodeAnswersDue(std::span<const std::string> tokens) {
    if (tokens.empty()) return hid::AnswersDue::None;
    if (tokens.size() == 1 && tokens[0] == kAnswersDueToken) return hid::AnswersDue::MayStillCome;
    return std::nullopt;
}

}  // namespace tiltrix::served
