// The tools' side of the served protocol: any bytes from a server. A stream cut anywhere
// gives the same lines, and every message that decodes encodes back to itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/hid/served/served_protocol.h"

using tiltrix::fuzz::Check;
namespace served = tiltrix::served;

namespace {

// One framer lives through all the pieces, so a line split between two of them is completed by the
// later one. It is drained after each piece, because a single piece may end several lines.
std::vector<std::string> LinesOf(std::span<const std::span<const std::uint8_t>> pieces) {
    served::LineFramer framer;
    std::vector<std::string> lines;
    for (const auto piece : pieces) {
        framer.Append(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
        while (auto line = framer.Next()) lines.push_back(std::move(*line));
    }
    return lines;
}

// Compares decoded values rather than text, so an input may be spelled differently from what the
// encoder writes. A token that does not decode is passed over; one that does must still decode
// after encoding.
template <typename Value, typename Decode, typename Encode>
void CheckRoundTrip(const std::optional<Value>& value, Decode decode, Encode encode,
                    const char* what) {
    if (!value) return;
    const auto again = decode(encode(*value));
    Check(again && *again == *value, what);
}

// Tries every decoder on the same tokens whatever the verb of their line, so arguments reach
// decoders that their message would not normally lead to.
void CheckArguments(const std::vector<std::string>& tokens) {
    CheckRoundTrip(served::DecodeFacts(tokens), served::DecodeFacts, served::EncodeFacts,
                   "interface facts round-trip");
    CheckRoundTrip(served::DecodeReadOutcome(tokens), served::DecodeReadOutcome,
                   served::EncodeReadOutcome, "read outcomes round-trip");
    CheckRoundTrip(served::DecodeSummaries(tokens), served::DecodeSummaries,
                   served::EncodeSummaries, "module summaries round-trip");
    for (const auto& token : tokens) {
        CheckRoundTrip(served::DecodeBytes(token), served::DecodeBytes, served::EncodeBytes,
                       "byte strings round-trip");
        CheckRoundTrip(served::DecodeSerial(token), served::DecodeSerial, served::EncodeSerial,
                       "serial numbers round-trip");
        CheckRoundTrip(served::DecodeReal(token), served::DecodeReal, served::EncodeReal,
                       "numbers round-trip");
        const auto number = served::DecodeNumber(token, UINT64_MAX);
        // The lambda fixes the second argument, as CheckRoundTrip calls its decoder with the text
        // alone.
        CheckRoundTrip(
            number, [](const std::string& text) { return served::DecodeNumber(text, UINT64_MAX); },
            served::EncodeNumber, "whole numbers round-trip");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    // A one-element array lets the uncut stream take the same path through LinesOf as the cut one.
    const std::span<const std::uint8_t> whole[] = {stream};
    const auto lines = LinesOf(whole);
    Check(LinesOf(tiltrix::fuzz::Pieces(stream, data[0])) == lines,
          "a stream cut anywhere gives the same lines");

    for (const auto& text : lines) {
        const auto line = served::DecodeLine(text);
        if (!line) continue;
        const std::string encoded = served::EncodeLine(*line);
        // The last character of the encoded line is dropped before decoding. The view points into
        // `encoded`, which has to outlive the call.
        const auto again =
            served::DecodeLine(std::string_view(encoded).substr(0, encoded.size() - 1));
        Check(again && *again == *line, "a line round-trips");
        CheckArguments(line->arguments);
    }
    return 0;
}
