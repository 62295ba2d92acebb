/*
 * Translates between typed values and the text lines that the simulator and the tools exchange. A
 * line is a verb, a sequence number and arguments, parted by single spaces and ended by a newline.
 * Received bytes pass through LineFramer, which cuts out lines, then DecodeLine, which splits and
 * checks tokens, then the decoder for the verb's values. Decoders give nothing at all for
 * malformed input rather than a partial result. Encoders and decoders come in pairs that must
 * agree on the order and number of tokens.
 */
#include "platform/hid/served/served_protocol.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tiltrix::served {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kHexDigitsPerUnit = 4;
constexpr char kStandIn = '?';
constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t kMaxSequence = std::numeric_limits<std::uint32_t>::max();
// Words enough for any reason; an ERR line with its verb and sequence stays far below
// kMaxLineLength.
constexpr std::size_t kMaxReasonLength = 1024;
// Escapes in a text token: '%' and two hex digits.
constexpr char kEscape = '%';
constexpr std::size_t kEscapeLength = 3;

// Bytes from 0x80 up fail whether char is signed or not: they are either negative or greater than
// '~'.
bool IsTokenCharacter(char c) {
    return c > ' ' && c <= '~';
}

// Makes a text fit to stand as one token: "a b" becomes "a?b", so no space or newline can break up
// the line. Empty text needs a token of its own, as DecodeLine refuses an empty one.
std::string AsToken(std::string_view text) {
    if (text.empty()) return std::string(kNone);
    std::string token(text);
    for (char& c : token) {
        if (!IsTokenCharacter(c)) c = kStandIn;
    }
    return token;
}

std::optional<std::uint8_t> HexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// Doubled, leading and trailing spaces give empty tokens instead of being skipped, so that
// DecodeLine can refuse them: "A 1 " splits into "A", "1" and "".
std::vector<std::string_view> SplitTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = text.find(' ', start);
        // For the last token space is npos; the length is then larger than what is left, and
        // substr stops at the end.
        tokens.push_back(text.substr(start, space - start));
        if (space == std::string_view::npos) return tokens;
        start = space + 1;
    }
}

struct StatusToken {
    hid::ReadStatus status;
    std::string_view token;
};
// Used in both directions, so a status missing here can be neither sent nor understood.
constexpr StatusToken kStatusTokens[] = {
    {hid::ReadStatus::Ok, "ok"},
    {hid::ReadStatus::TimedOut, "timeout"},
    {hid::ReadStatus::Cancelled, "cancelled"},
    {hid::ReadStatus::Failed, "failed"},
};

}  // namespace

// Writes each UTF-16 unit as four hex digits, highest first, so 'A' becomes "0041" and a serial
// may hold units that no token could. An empty serial is sent like a missing one and arrives as
// missing.
std::string EncodeSerial(const std::optional<std::u16string>& serial) {
    if (!serial || serial->empty()) return std::string(kNone);
    std::string token;
    for (char16_t unit : *serial) {
        for (int shift = 12; shift >= 0; shift -= 4) token += kHexDigits[(unit >> shift) & 0xF];
    }
    return token;
}

// An empty outer value means a malformed token; an outer value holding an empty inner one means
// that there is no serial. Callers must test the two apart.
std::optional<std::optional<std::u16string>> DecodeSerial(std::string_view token) {
    if (token == kNone) return std::optional<std::u16string>();
    if (token.size() % kHexDigitsPerUnit != 0) return std::nullopt;
    std::u16string serial;
    for (std::size_t at = 0; at < token.size(); at += kHexDigitsPerUnit) {
        unsigned unit = 0;
        for (std::size_t digit = 0; digit < kHexDigitsPerUnit; ++digit) {
            const auto value = HexValue(token[at + digit]);
            if (!value) return std::nullopt;
            unit = (unit << 4) | *value;
        }
        serial.push_back(static_cast<char16_t>(unit));
    }
    return serial;
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsTokenCharacter(c)) return false;
    }
    return true;
}

std::string EncodeLine(const Line& line) {
    std::string text = AsToken(line.verb) + ' ' + EncodeNumber(line.sequence);
    for (const auto& argument : line.arguments) text += ' ' + AsToken(argument);
    text += '\n';
    return text;
}

// Takes a line without its newline, as LineFramer::Next gives it. "A 7 b" yields verb "A",
// sequence 7 and the single argument "b"; a verb without a sequence is refused.
std::optional<Line> DecodeLine(std::string_view text) {
    if (text.size() > kMaxLineLength) return std::nullopt;
    const auto tokens = SplitTokens(text);
    if (tokens.size() < 2) return std::nullopt;
    for (const auto token : tokens) {
        if (!IsToken(token)) return std::nullopt;
    }
    const auto sequence = DecodeNumber(tokens[1], kMaxSequence);
    if (!sequence) return std::nullopt;
    Line line{std::string(tokens[0]), static_cast<std::uint32_t>(*sequence), {}};
    for (std::size_t i = 2; i < tokens.size(); ++i) line.arguments.emplace_back(tokens[i]);
    return line;
}

Line OkLine(std::uint32_t sequence, std::vector<std::string> results) {
    return {std::string(verb::kOk), sequence, std::move(results)};
}

// Sends the reason as one argument per word, since a token cannot hold a space. Any run of spaces
// or unprintable bytes parts two words, and ErrorReason joins them with single spaces, so "no
// module" arrives as "no module".
Line ErrorLine(std::uint32_t sequence, std::string_view reason) {
    Line line{std::string(verb::kError), sequence, {}};
    // A reason may quote its request, which can be nearly a whole line long by itself.
    reason = reason.substr(0, kMaxReasonLength);
    std::string word;
    for (char c : reason) {
        if (IsTokenCharacter(c)) {
            word += c;
        } else if (!word.empty()) {
            line.arguments.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        }
    }
    // The last word has no separator behind it to push it.
    if (!word.empty()) line.arguments.push_back(std::move(word));
    return line;
}

std::string ErrorReason(const Line& line) {
    std::string reason;
    for (const auto& word : line.arguments) {
        if (!reason.empty()) reason += ' ';
        reason += word;
    }
    return reason;
}

// Next only moves start_ forward, so taking many lines from one batch does not shift the buffer
// each time; the erase happens once, here.
void LineFramer::Append(std::string_view bytes) {
    // Forget what was handed out before the buffer grows.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

// Leaves an unfinished line for later bytes to complete. From "ab\ncd" the first call gives "ab"
// and moves start_ to 3, and the second gives nothing and keeps "cd".
std::optional<std::string> LineFramer::Next() {
    const std::size_t end = buffer_.find('\n', start_);
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(start_, end - start_);
    start_ = end + 1;
    return line;
}

// Measures the next line, finished or not, leaving out its newline. Exactly kMaxLineLength still
// passes, the same bound that DecodeLine applies.
bool LineFramer::Overflowed() const {
    const std::size_t end = buffer_.find('\n', start_);
    const std::size_t pending = (end == std::string::npos ? buffer_.size() : end) - start_;
    return pending > kMaxLineLength;
}

std::string EncodeBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::string(kNone);
    std::string token;
    token.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        token += kHexDigits[byte >> 4];
        token += kHexDigits[byte & 0xF];
    }
    return token;
}

std::optional<std::vector<std::uint8_t>> DecodeBytes(std::string_view token) {
    if (token == kNone) return std::vector<std::uint8_t>();
    // An odd digit count would leave half a byte, and the size limit is applied before any memory
    // is reserved for the result.
    if (token.empty() || token.size() % 2 != 0 || token.size() / 2 > kMaxReportLength) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(token.size() / 2);
    for (std::size_t at = 0; at < token.size(); at += 2) {
        const auto high = HexValue(token[at]);
        const auto low = HexValue(token[at + 1]);
        if (!high || !low) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>((*high << 4) | *low));
    }
    return bytes;
}

std::string EncodeNumber(std::uint64_t value) {
    return std::to_string(value);
}

// Accepts plain decimal digits that fill the whole token: from_chars takes no leading space or
// plus sign, and for an unsigned type no minus. "12x" fails because stop falls short of the end,
// and "70000" fails against a maximum of 65535. A value too large for 64 bits is reported through
// error.
std::optional<std::uint64_t> DecodeNumber(std::string_view token, std::uint64_t max) {
    std::uint64_t value = 0;
    const auto* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    if (token.empty() || error != std::errc() || stop != end || value > max) return std::nullopt;
    return value;
}

// to_chars writes the shortest text that reads back as the same value, independent of the locale;
// that takes at most 24 characters, so 32 are enough.
std::string EncodeReal(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::optional<double> DecodeReal(std::string_view token) {
    double value = 0.0;
    const auto* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    // from_chars also reads "inf" and "nan", so these have to be refused separately.
    if (token.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A field added to the facts counts in comparisons only once it is named here; EncodeFacts and
// DecodeFacts need it as well.
bool InterfaceFacts::operator==(const InterfaceFacts& other) const {
    return attributes.vendorId == other.attributes.vendorId &&
           attributes.productId == other.attributes.productId &&
           caps.inputReportLength == other.caps.inputReportLength &&
           caps.outputReportLength == other.caps.outputReportLength && serial == other.serial;
}

std::vector<std::string> EncodeFacts(const InterfaceFacts& facts) {
    return {EncodeNumber(facts.attributes.vendorId), EncodeNumber(facts.attributes.productId),
            EncodeNumber(facts.caps.inputReportLength), EncodeNumber(facts.caps.outputReportLength),
            EncodeSerial(facts.serial)};
}

std::optional<InterfaceFacts> DecodeFacts(std::span<const std::string> tokens) {
    if (tokens.size() != kFactsTokens) return std::nullopt;
    const auto vendor = DecodeNumber(tokens[0], kMaxId);
    const auto product = DecodeNumber(tokens[1], kMaxId);
    const auto input = DecodeNumber(tokens[2], kMaxReportLength);
    const auto output = DecodeNumber(tokens[3], kMaxReportLength);
    const auto serial = DecodeSerial(tokens[4]);
    // Only the outer level of serial is tested, so a module without a serial still has valid
    // facts. The number limits above ensure that the casts below lose nothing.
    if (!vendor || !product || !input || !output || !serial) return std::nullopt;
    return InterfaceFacts{
        {static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)},
        {static_cast<std::size_t>(*input), static_cast<std::size_t>(*output)},
        *serial};
}

// Only an Ok outcome carries a report. A status outside the table gives no tokens, which
// DecodeReadOutcome refuses.
std::vector<std::string> EncodeReadOutcome(const ReadOutcome& outcome) {
    for (const auto& [status, token] : kStatusTokens) {
        if (status != outcome.status) continue;
        if (status == hid::ReadStatus::Ok) return {std::string(token), EncodeBytes(outcome.report)};
        return {std::string(token)};
    }
    return {};
}

std::optional<ReadOutcome> DecodeReadOutcome(std::span<const std::string> tokens) {
    if (tokens.empty()) return std::nullopt;
    for (const auto& [status, token] : kStatusTokens) {
        if (tokens[0] != token) continue;
        if (status != hid::ReadStatus::Ok) {
            // A status other than Ok must stand alone, and Ok must bring a report of at least one
            // byte; a read without data has to say so by its status.
            if (tokens.size() != 1) return std::nullopt;
            return ReadOutcome{status, {}};
        }
        if (tokens.size() != 2) return std::nullopt;
        auto report = DecodeBytes(tokens[1]);
        if (!report || report->empty()) return std::nullopt;
        return ReadOutcome{status, std::move(*report)};
    }
    return std::nullopt;
}

// Escapes the space and the escape sign itself, so "50% on" becomes "50%25%20on" and comes back
// unchanged. Other characters that no token may hold are not escaped but replaced, and cannot be
// recovered.
std::string EncodeText(std::string_view text) {
    std::string token;
    for (char c : text) {
        if (c == ' ' || c == kEscape) {
            const auto byte = static_cast<unsigned char>(c);
            token += kEscape;
            token += kHexDigits[byte >> 4];
            token += kHexDigits[byte & 0xF];
        } else {
            token += IsTokenCharacter(c) ? c : kStandIn;
        }
    }
    return token;
}

std::optional<std::string> DecodeText(std::string_view token) {
    std::string text;
    for (std::size_t at = 0; at < token.size(); ++at) {
        if (token[at] != kEscape) {
            text += token[at];
            continue;
        }
        // Both digits must be there before they are read: "ab%4" has only two characters left from
        // the '%' and is refused.
        if (token.size() - at < kEscapeLength) return std::nullopt;
        const auto high = HexValue(token[at + 1]);
        const auto low = HexValue(token[at + 2]);
        if (!high || !low) return std::nullopt;
        const char c = static_cast<char>((*high << 4) | *low);
        // An escape may stand only for a space or a printable character, so it cannot bring a
        // newline or control character into the text.
        if (c != ' ' && !IsTokenCharacter(c)) return std::nullopt;
        text += c;
        // The loop's own step adds the third character of the escape.
        at += kEscapeLength - 1;
    }
    return text;
}

// Lays the modules end to end, seven tokens each, with nothing between them. DecodeSummaries finds
// each field by its place, so a change of order or number must be made in both, and in
// kSummaryTokens.
std::vector<std::string> EncodeSummaries(std::span<const ModuleSummary> modules) {
    std::vector<std::string> tokens;
    for (const auto& module : modules) {
        tokens.push_back(module.serial);
        tokens.push_back(module.family);
        tokens.emplace_back(module.plugged ? kPluggedToken : kUnpluggedToken);
        tokens.push_back(EncodeReal(module.gravityX));
        tokens.push_back(EncodeReal(module.gravityY));
        tokens.push_back(EncodeReal(module.gravityZ));
        tokens.push_back(EncodeText(module.fault));
    }
    return tokens;
}

std::optional<std::vector<ModuleSummary>> DecodeSummaries(std::span<const std::string> tokens) {
    // Whole groups only, which also keeps each subspan below within the tokens. No tokens at all
    // is a valid answer: no modules.
    if (tokens.size() % kSummaryTokens != 0) return std::nullopt;
    std::vector<ModuleSummary> modules;
    for (std::size_t at = 0; at < tokens.size(); at += kSummaryTokens) {
        const auto group = tokens.subspan(at, kSummaryTokens);
        const bool knownFamily =
            group[1] == kTiltrixFamilyToken || group[1] == kPointrixFamilyToken;
        const bool knownState = group[2] == kPluggedToken || group[2] == kUnpluggedToken;
        const auto x = DecodeReal(group[3]);
        const auto y = DecodeReal(group[4]);
        const auto z = DecodeReal(group[5]);
        auto fault = DecodeText(group[6]);
        // One bad field refuses the whole list, so a caller never takes a shortened list for a
        // complete one.
        if (!knownFamily || !knownState || !x || !y || !z || !fault) return std::nullopt;
        modules.push_back(
            {group[0], group[1], group[2] == kPluggedToken, *x, *y, *z, std::move(*fault)});
    }
    return modules;
}

}  // namespace tiltrix::served
