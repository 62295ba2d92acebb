#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

#include "regmodel/register_image.h"

namespace tiltrix {

// The eleven values of a configuration file, for registers 0x0B to 0x15 in that order.
using ConfigValues = std::array<std::uint8_t, kConfigRegisterCount>;

enum class ConfigReading {
    // Refuses every line the windows would read as something other than what it says: a
    // lower-case digit, a character that is no digit, a single digit, a byte-order mark, a
    // third character glued to the two digits, an 8-bit file, more than eleven values.
    Strict,
    // Reads exactly as Flashline does: a line's first two characters, anything that is not
    // '0'-'9' or 'A'-'F' counting as 0, only the low eight bits of each looked at.
    Lenient,
};

// Why a file gives no configuration; the text names the line when one is at fault.
struct ConfigRefusal {
    std::size_t line = 0;  // from 1; 0 when the file as a whole is at fault
    std::string message;   // e.g. "line 3: \"0a\" would be read as 00: lower-case 'a'"
};

using ConfigReadResult = std::variant<ConfigValues, ConfigRefusal>;

// Both readings refuse an empty line among the first eleven (the windows stop there with
// an error) and a file of fewer than eleven lines (the windows would keep values from
// elsewhere for the rest).
ConfigReadResult ReadConfigValues(std::span<const std::uint8_t> bytes, ConfigReading reading);

// The same from a file, which is opened only when it is a regular file and never waited
// for; a file that cannot be opened or read is refused with the system's reason.
ConfigReadResult ReadConfigValuesFile(const std::filesystem::path& path, ConfigReading reading);

}  // namespace tiltrix
