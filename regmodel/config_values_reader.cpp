/*
 * Reads the eleven register values from a configuration file, either strictly or as leniently as
 * the windows do, and returns them or a refusal that says why not. The strict path splits the
 * bytes itself and checks every line, so it can name the line and quote the text at fault; the
 * lenient path goes through ReadConfigLines and ApplyConfigLines, so it yields the values those
 * give. ReadConfigValuesFile loads at most the size limit and one byte more, hands the bytes to
 * ReadConfigValues and turns open and read errors into refusals as well.
 */
#include "regmodel/config_values_reader.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files/regular_input_file.h"
#include "regmodel/config_file_format.h"
#include "regmodel/config_file_reader.h"
#include "regmodel/hex_byte.h"

namespace tiltrix {
namespace {

constexpr char16_t kCarriageReturn = u'\r';
// The bytes FF FE at the start of a little-endian file pair up to this unit.
constexpr char16_t kByteOrderMark = 0xFEFF;
// Enough of a line to recognise it in a message.
constexpr std::size_t kQuotedUnits = 12;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Line numbers count from 1; 0 marks a refusal that concerns the file as a whole.
ConfigRefusal Refuse(std::size_t line, std::string message) {
    return {line, std::move(message)};
}

std::string LinePrefix(std::size_t line) {
    return "line " + std::to_string(line);
}

std::string NotEnoughLines(std::size_t count) {
    return "holds " + std::to_string(count) +
           " of the 11 register values; not a configuration file";
}

std::string EmptyLine(std::size_t line) {
    return LinePrefix(line) + " is empty; not a configuration file";
}

std::string HexByteText(std::uint8_t value) {
    return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
}

// Printable ASCII stands for itself; any other unit is spelled out from its four hexadecimal
// digits, high digit first, so 0xFEFF gives <U+FEFF> and control characters cannot garble a
// message.
std::string UnitText(char16_t unit) {
    if (unit >= 0x20 && unit < 0x7F) return std::string(1, static_cast<char>(unit));
    std::string text = "<U+";
    for (int shift = 12; shift >= 0; shift -= 4) text += kHexDigits[(unit >> shift) & 0x0F];
    return text + ">";
}

std::string Quoted(std::u16string_view text) {
    std::string quoted = "\"";
    for (const char16_t unit : text.substr(0, kQuotedUnits)) quoted += UnitText(unit);
    if (text.size() > kQuotedUnits) quoted += "...";
    return quoted + "\"";
}

bool IsUpperHexDigit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F');
}

// Holds only for units that IsUpperHexDigit accepts: '7' gives 7 and 'C' gives 2 + 10 = 12.
std::uint8_t DigitValue(char16_t unit) {
    return static_cast<std::uint8_t>(unit <= u'9' ? unit - u'0' : unit - u'A' + 10);
}

// The file's 16-bit units split at each line feed, which is dropped; a last line without
// one counts when it holds anything.
std::vector<std::u16string> SplitLines(std::span<const std::uint8_t> bytes) {
    // Starts with one empty line so that lines.back() exists from the first unit on.
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == kConfigLineFeed) {
            lines.emplace_back();
        } else {
            lines.back().push_back(unit);
        }
    }
    // A file that ends in a line feed leaves an empty line behind it, which is removed; just one
    // is, so blank lines before it stay and are judged. Empty input ends with no lines at all.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// A UTF-16 configuration has a zero high byte in every character of its values, so a file
// without zero bytes at its start was written one byte a character.
bool LooksEightBit(std::span<const std::uint8_t> bytes) {
    // An empty file does not count as 8-bit text, so it is refused further on for holding 0 of the
    // 11 values.
    const auto start = bytes.first(std::min<std::size_t>(bytes.size(), 64));
    return !start.empty() && std::find(start.begin(), start.end(), 0) == start.end();
}

std::u16string_view WithoutCarriageReturn(std::u16string_view line) {
    if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
    return line;
}

// What is wrong with a value line, or nothing when its two digits say what the windows read.
std::optional<std::string> ValueLineFault(std::u16string_view text, std::size_t line) {
    // ParseHexByte throws on an empty line, so an empty text is given as 00 without calling it.
    const std::string readAs = HexByteText(text.empty() ? 0 : ParseHexByte(text));
    const std::string start =
        LinePrefix(line) + ": " + Quoted(text) + " would be read as " + readAs;
    // Reached by a line that holds only a CR; it must return before the checks below look at
    // text[0].
    if (text.empty()) return LinePrefix(line) + " holds no value; the windows would read it as 00";
    if (line == 1 && text[0] == kByteOrderMark) {
        return start +
               ": the file starts with a byte-order mark, which the windows read as a "
               "digit; save it as UTF-16LE without one";
    }
    if (text.size() == 1 && IsUpperHexDigit(text[0])) return start + ": it has one digit only";
    // The first faulty digit decides the message: "3c" is refused for its 'c', with 'C' as the
    // proposal.
    for (std::size_t i = 0; i < 2; ++i) {
        if (i >= text.size()) return start + ": it has one character only";
        const char16_t unit = text[i];
        if (IsUpperHexDigit(unit)) continue;
        if (unit >= u'a' && unit <= u'f') {
            return start + ": lower-case '" + UnitText(unit) + "' counts as 0; write it '" +
                   UnitText(static_cast<char16_t>(unit - u'a' + u'A')) + "'";
        }
        return start + ": '" + UnitText(unit) + "' is no hexadecimal digit and counts as 0";
    }
    // A blank or tab after the digits may start a remark, so "3C limit" passes while "3Cx" is
    // refused.
    if (text.size() > 2 && text[2] != u' ' && text[2] != u'\t') {
        return start + ": '" + UnitText(text[2]) +
               "' follows the two digits without a blank and is ignored";
    }
    return std::nullopt;
}

ConfigReadResult ReadStrict(std::span<const std::uint8_t> bytes) {
    // The checks of the whole file come first, since an odd length or 8-bit text would otherwise
    // surface as a puzzling fault in some line.
    if (bytes.size() % 2 != 0) {
        return Refuse(0, "has an odd number of bytes; a configuration file is UTF-16LE text");
    }
    if (LooksEightBit(bytes)) {
        return Refuse(0,
                      "is 8-bit text; a configuration file is UTF-16LE text as Regwright "
                      "saves it");
    }
    const auto lines = SplitLines(bytes);
    ConfigValues values{};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t number = k + 1;
        const std::u16string_view text = WithoutCarriageReturn(lines[k]);
        // Past the eleventh value only blank lines are allowed, with or without a CR; anything
        // else would be silently lost in the windows.
        if (k >= kConfigLineCount) {
            if (text.empty()) continue;
            return Refuse(number, LinePrefix(number) + ": " + Quoted(text) +
                                      " follows the eleventh value; the windows would ignore it");
        }
        // Looks at the line with its CR still on: a line without any unit is an error even for the
        // windows, while a lone CR goes on to ValueLineFault and gets a message of its own.
        if (lines[k].empty()) return Refuse(number, EmptyLine(number));
        if (auto fault = ValueLineFault(text, number)) return Refuse(number, std::move(*fault));
        // ValueLineFault has established two upper-case digits here, as DigitValue needs: "3C"
        // gives (3 << 4) | 12 = 0x3C.
        values[k] = static_cast<std::uint8_t>((DigitValue(text[0]) << 4) | DigitValue(text[1]));
    }
    if (lines.size() < kConfigLineCount) return Refuse(0, NotEnoughLines(lines.size()));
    return values;
}

ConfigReadResult ReadLenient(std::span<const std::uint8_t> bytes) {
    const auto lines = ReadConfigLines(bytes);
    // Has to come before ApplyConfigLines, which throws on an empty line; found here, it becomes a
    // refusal with its line number. A line that holds a CR is not empty.
    const auto empty =
        std::find_if(lines.begin(), lines.end(), [](const auto& line) { return line.empty(); });
    if (empty != lines.end()) {
        const auto number = static_cast<std::size_t>(empty - lines.begin()) + 1;
        return Refuse(number, EmptyLine(number));
    }
    if (lines.size() < kConfigLineCount) return Refuse(0, NotEnoughLines(lines.size()));
    RegisterImage image{};
    ApplyConfigLines(lines, image);
    ConfigValues values{};
    // Copies from the first configuration register to the end of the image, so the image must not
    // hold more registers after that point than values has room for.
    std::copy(image.begin() + kFirstConfigIndex, image.end(), values.begin());
    return values;
}

}  // namespace

ConfigReadResult ReadConfigValues(std::span<const std::uint8_t> bytes, ConfigReading reading) {
    return reading == ConfigReading::Strict ? ReadStrict(bytes) : ReadLenient(bytes);
}

ConfigReadResult ReadConfigValuesFile(const std::filesystem::path& path, ConfigReading reading) {
    files::RegularInputFile file(path);
    if (!file.IsOpen()) {
        return Refuse(0, "the file cannot be opened (" + file.OpenError().message() + ")");
    }
    // One byte past the limit tells a file that is too large from one that just fits.
    std::vector<std::uint8_t> bytes(kConfigFileSizeLimit + 1);
    std::size_t taken = 0;
    // A read may return less than asked for, so reading goes on until the end of the file or a
    // full buffer.
    while (taken < bytes.size()) {
        const ssize_t n = file.Read(std::span(bytes).subspan(taken));
        if (n < 0) {
            return Refuse(0, "the file cannot be read (" +
                                 std::error_code(errno, std::generic_category()).message() + ")");
        }
        if (n == 0) break;
        taken += static_cast<std::size_t>(n);
    }
    const bool tooLarge = taken > kConfigFileSizeLimit;
    // Cuts off the extra byte, so both readings see at most the limit.
    bytes.resize(std::min(taken, kConfigFileSizeLimit));
    // The windows stop reading after the eleventh line, so only a strict reading cares what
    // follows; a file that has not given its values by the limit is no configuration.
    auto result = ReadConfigValues(bytes, reading);
    // A lenient reading that found its eleven values within the limit stands. Otherwise the size
    // is given as the reason, because a refusal drawn from bytes cut off at the limit could name
    // the wrong one.
    if (tooLarge &&
        (reading == ConfigReading::Strict || std::holds_alternative<ConfigRefusal>(result))) {
        return Refuse(0, "is larger than any configuration file");
    }
    return result;
}

}  // namespace tiltrix
