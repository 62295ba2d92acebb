#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "regmodel/register_image.h"

namespace tiltrix {

// Only a line's first two units make its value and only an empty line is an error, so a
// line keeps at most this many units; a well-formed line (two digits and CR) fits whole.
// This keeps any file, however long its lines, cheap to read.
inline constexpr std::size_t kConfigLineKeptUnits = 4;

// Splits a configuration file into lines as its bytes arrive, in pieces of any size.
// Bytes pair up into little-endian 16-bit units; a line ends after the unit 0x000A, which
// is dropped, while a CR before it stays. Reading stops after the eleventh line.
class ConfigLineReader {
public:
    // Takes the next bytes; false once the eleventh line is complete and nothing more
    // needs reading (further bytes are then ignored).
    bool Feed(std::span<const std::uint8_t> bytes);
    bool Complete() const;
    // The lines read, a last line without line feed included; an odd last byte is dropped.
    std::vector<std::u16string> Finish() &&;

private:
    void TakeUnit(char16_t unit);

    std::vector<std::u16string> lines_;
    std::u16string current_;
    std::optional<std::uint8_t> lowByte_;
};

std::vector<std::u16string> ReadConfigLines(std::span<const std::uint8_t> bytes);

// No configuration file comes near this size, whatever remarks its lines carry; a file
// that has not given its eleven lines by then is none.
inline constexpr std::size_t kConfigFileSizeLimit = 1024 * 1024;

// nullopt when the file cannot be opened or is no configuration file: anything but a
// regular file (a directory, a FIFO, a device such as /dev/zero), which is never waited
// for, and a file that has not given its eleven lines within kConfigFileSizeLimit bytes.
// A read error after opening throws std::system_error with the errno and the file's name.
std::optional<std::vector<std::u16string>> ReadConfigFileLines(const std::filesystem::path& path);

// Line k sets image[k + 2] (register 0x0B + k) through ParseHexByte, in order, for at most
// eleven lines. An empty line throws std::errc::invalid_argument with the lines before it
// already applied; a caller that wants all or nothing applies to a copy.
void ApplyConfigLines(const std::vector<std::u16string>& lines, RegisterImage& image);

}  // namespace tiltrix
