/*
 * Turns the four limits into the bytes of a limits file and back. On reading, Feed pairs bytes
 * into units, TakeUnit gathers units into lines, and Finish judges the shape and converts the
 * lines.
 */
#include "inclino/limits_file.h"

#include <array>
#include <cstdio>

#include "inclino/decimal_scan.h"

namespace tiltrix::inclino {
namespace {

constexpr char kLimitsLineFormat[] = "%d \r\n";

std::array<std::int32_t, kLimitsLineCount> InFileOrder(const TiltLimits& limits) {
    return {limits.minX, limits.maxX, limits.minY, limits.maxY};
}

bool IsPlainText(char16_t unit) {
    return (unit >= u'\t' && unit <= u'\r') || (unit >= u' ' && unit <= u'~');
}

// A number beyond 32 bits is taken as the end of the range, without a fault: 3000000000 loads as
// 2147483647.
std::int32_t PlainDecimal(const std::u16string& line) {
    const auto scanned = ScanLeadingDecimal(line);
    return scanned ? scanned->value : 0;
}

}  // namespace

std::vector<std::uint8_t> LimitsFileBytes(const TiltLimits& limits) {
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t value : InFileOrder(limits)) {
        // The longest line, -2147483648 with its blank, CR, LF and terminator, needs 15
        // characters.
        char line[32];
        std::snprintf(line, sizeof line, kLimitsLineFormat, value);
        // The line holds ASCII only, so each character is one unit with a zero high byte.
        for (const char* character = line; *character != '\0'; ++character) {
            bytes.push_back(static_cast<std::uint8_t>(*character));
            bytes.push_back(0);
        }
    }
    return bytes;
}

bool LimitsLineReader::Feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (Done()) return false;
        // The low byte outlives the call, so a unit may be split between two pieces: 0x31 ending
        // one and 0x00 starting the next still give the digit 1.
        if (!lowByte_) {
            lowByte_ = byte;
            continue;
        }
        TakeUnit(static_cast<char16_t>(*lowByte_ | (byte << 8)));
        lowByte_.reset();
    }
    return !Done();
}

bool LimitsLineReader::Done() const {
    return foreign_ || lines_.size() == kLimitsLineCount;
}

void LimitsLineReader::TakeUnit(char16_t unit) {
    if (unit == kLimitsLineFeed) {
        lines_.push_back(std::move(current_));
        // A moved-from string has no promised content, so it is emptied before the next line.
        current_.clear();
        return;
    }
    current_.push_back(unit);
    // The CR counts towards the length. A byte-order mark is not plain text, so it marks the file
    // as foreign.
    if (!IsPlainText(unit) || current_.size() > kLimitsLineMaxUnits) foreign_ = true;
}

LimitsFileContent LimitsLineReader::Finish() && {
    if (foreign_) return {{}, LimitsFileFault::NotALimitsFile};
    // The last line may lack its line feed: three ended lines and a leftover "250" make four.
    if (lines_.size() < kLimitsLineCount && !current_.empty()) {
        lines_.push_back(std::move(current_));
    }
    if (lines_.size() < kLimitsLineCount) return {{}, LimitsFileFault::TooFewLines};
    TiltLimits limits;
    limits.minX = PlainDecimal(lines_[0]);
    limits.maxX = PlainDecimal(lines_[1]);
    limits.minY = PlainDecimal(lines_[2]);
    limits.maxY = PlainDecimal(lines_[3]);
    return {limits, LimitsFileFault::None};
}

LimitsFileContent ReadLimitsContent(std::span<const std::uint8_t> bytes) {
    LimitsLineReader reader;
    reader.Feed(bytes);
    return std::move(reader).Finish();
}

}  // namespace tiltrix::inclino
