/*
 * Translates a fault between the words a person types and a FaultSetting, in both directions.
 * ParseFault finds the first word in the table of names and hands the rest to ParseSlow or
 * ParseDrop, while the other faults accept no further word. A parse gives either a setting with an
 * empty mistake, or no setting and a text that explains what was expected. FaultWords goes the
 * other way and writes words that ParseFault can read again.
 */
#include "simulator/server/fault_setting.h"

#include <algorithm>
#include <iterator>

#include "platform/hid/served/served_protocol.h"

namespace tiltrix::sim {
namespace {

// A name missing from this table is refused as unknown before any of the later comparisons.
constexpr std::string_view kFaultNames[] = {kFaultNone, kFaultNoAnswer,     kFaultSlow,
                                            kFaultDrop, kFaultSelfTestFail, kFaultSelfTestPass};
constexpr const char* kFaultChoices =
    "none, no-answer, slow MS, slow MIN-MAX, drop N, selftest-fail or selftest-pass";
constexpr char kRangeSeparator = '-';

FaultParse Mistake(std::string mistake) {
    return {std::nullopt, std::move(mistake)};
}

std::string DelayLimits() {
    return "0 to " + std::to_string(kMaxAnswerDelay.count()) +
           " milliseconds, or a range MIN-MAX within them";
}

std::optional<std::chrono::milliseconds> DecodeDelay(std::string_view token) {
    const auto milliseconds =
        served::DecodeNumber(token, static_cast<std::uint64_t>(kMaxAnswerDelay.count()));
    // The decoder is given 60000 as its upper bound, so the value fits the signed count of
    // milliseconds.
    if (!milliseconds) return std::nullopt;
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(*milliseconds));
}

// MS or MIN-MAX.
FaultParse ParseSlow(std::span<const std::string> values) {
    if (values.size() != 1) return Mistake("slow takes the answer delay: " + DelayLimits());
    const std::string_view token = values[0];
    const std::size_t separator = token.find(kRangeSeparator);
    const auto shortest = DecodeDelay(token.substr(0, separator));
    // For "200-450" the separator is at index 3, which gives "200" and "450". For "300" there is
    // none, so the first substr takes the whole token and both ends become 300.
    const auto longest =
        separator == std::string_view::npos ? shortest : DecodeDelay(token.substr(separator + 1));
    if (!shortest || !longest) {
        return Mistake("\"" + values[0] + "\" is no answer delay: " + DelayLimits());
    }
    // "450-200" is refused here, while "300-300" passes and means a fixed delay.
    if (*shortest > *longest) {
        return Mistake("\"" + values[0] + "\" is no delay range: MIN must not exceed MAX");
    }
    return {FaultSetting{kFaultSlow, *shortest, *longest, 0}, ""};
}

FaultParse ParseDrop(std::span<const std::string> values) {
    const std::string limits =
        "N from 1 (every answer lost) to " + std::to_string(kMaxDropInterval);
    if (values.size() != 1) return Mistake("drop takes how often an answer is lost: " + limits);
    const auto interval = served::DecodeNumber(values[0], kMaxDropInterval);
    // Zero lies within the decoder's bound but needs its own check, since a drop interval of 0
    // means that no answer is lost.
    if (!interval || *interval == 0) {
        return Mistake("\"" + values[0] + "\" is no drop interval: " + limits);
    }
    return {FaultSetting{kFaultDrop, {}, {}, static_cast<std::uint32_t>(*interval)}, ""};
}

}  // namespace

FaultParse ParseFault(std::span<const std::string> words) {
    if (words.empty()) return Mistake(std::string("no fault given: ") + kFaultChoices);
    const auto known = std::find(std::begin(kFaultNames), std::end(kFaultNames), words[0]);
    if (known == std::end(kFaultNames)) {
        return Mistake("unknown fault \"" + words[0] + "\": " + kFaultChoices);
    }
    if (*known == kFaultSlow) return ParseSlow(words.subspan(1));
    if (*known == kFaultDrop) return ParseDrop(words.subspan(1));
    if (words.size() != 1) return Mistake("only slow and drop take a further argument");
    // The name is taken from the table and not from the typed words: FaultSetting holds only a
    // view, which would dangle once the request's strings are gone.
    return {FaultSetting{*known, {}, {}, 0}, ""};
}

std::string FaultWords(const FaultSetting& setting) {
    std::string words(setting.name);
    if (setting.name == kFaultSlow) {
        words += ' ' + std::to_string(setting.shortestDelay.count());
        // Equal ends are written as one number, so a setting typed as "slow 300-300" is listed as
        // "slow 300".
        if (setting.longestDelay != setting.shortestDelay) {
            words += kRangeSeparator + std::to_string(setting.longestDelay.count());
        }
    } else if (setting.name == kFaultDrop) {
        words += ' ' + std::to_string(setting.dropEvery);
    }
    return words;
}

}  // namespace tiltrix::sim
