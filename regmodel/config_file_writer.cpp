/*
 * Composes the configuration registers of an image into the bytes of a configuration file and puts
 * them in place of the old file in one step.
 */
#include "regmodel/config_file_writer.h"

#include <string>
#include <system_error>

#include "platform/files/replacing_file.h"
#include "regmodel/config_file_format.h"
#include "regmodel/hex_byte.h"

namespace tiltrix {

std::vector<std::uint8_t> ConfigFileBytes(const RegisterImage& image) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kConfigFileSize);
    for (std::size_t k = 0; k < kConfigLineCount; ++k) {
        // Register 0x0C holding 0x3C becomes 3, C, CR, LF, written low byte first as 33 00 43 00
        // 0D 00 0A 00; eleven such lines make 88 bytes.
        const std::u16string line =
            FormatHexByte(image[kFirstConfigIndex + k]) + std::u16string(kConfigLineEnd);
        for (const char16_t unit : line) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
    }
    return bytes;
}

void SaveConfigFile(const std::filesystem::path& path, const RegisterImage& image) {
    // The caller composes first, so a field that cannot be composed never touches a file.
    if (const auto error = files::ReplaceFileContents(path, ConfigFileBytes(image))) {
        throw std::system_error(error, "cannot save configuration file " + path.string());
    }
}

}  // namespace tiltrix
