#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inclino/tilt_limits.h"

namespace tiltrix::inclino {

// A limits file (*.ltd) is UTF-16 little-endian text without a byte-order mark: four lines,
// -X, +X, -Y and +Y, each the number, a blank, CR and LF. No header and no version, so any
// file can be chosen for loading and only its shape tells.
inline constexpr std::size_t kLimitsLineCount = 4;
inline constexpr char16_t kLimitsLineFeed = u'\n';
// A limit's line is a dozen units of plain text; a line this long, or one holding anything
// but printable ASCII, blanks and tabs, belongs to some other kind of file.
inline constexpr std::size_t kLimitsLineMaxUnits = 256;

std::vector<std::uint8_t> LimitsFileBytes(const TiltLimits& limits);

enum class LimitsFileFault {
    None,
    TooFewLines,     // the file ends before its fourth line
    NotALimitsFile,  // a line longer than any limit's, or one that is not plain text
};

struct LimitsFileContent {
    TiltLimits limits;
    LimitsFileFault fault = LimitsFileFault::None;
};

// Splits a limits file into lines as its bytes arrive, in pieces of any size: bytes pair up
// into little-endian units, a line ends after the unit 0x000A, which is dropped (a CR before
// it stays). Reading stops after the fourth line, however large the file.
class LimitsLineReader {
public:
    // Takes the next bytes; false once nothing more needs reading.
    bool Feed(std::span<const std::uint8_t> bytes);
    // The four limits, each line read by the plain decimal conversion (a line without digits
    // gives 0), or why the file gives none. An odd last byte is dropped.
    LimitsFileContent Finish() &&;

private:
    bool Done() const;
    void TakeUnit(char16_t unit);

    std::vector<std::u16string> lines_;
    std::u16string current_;
    std::optional<std::uint8_t> lowByte_;
    bool foreign_ = false;
};

LimitsFileContent ReadLimitsContent(std::span<const std::uint8_t> bytes);

}  // namespace tiltrix::inclino
