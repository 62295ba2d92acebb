#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "regmodel/register_image.h"

namespace tiltrix {

// The bytes of the configuration file for the configuration registers of an image.
std::vector<std::uint8_t> ConfigFileBytes(const RegisterImage& image);

// Writes the configuration to a new file that then replaces the one of that name, so a
// failure never costs the old file (see files::ReplaceFileContents). Any failure throws
// std::system_error with the reason and the file's name.
void SaveConfigFile(const std::filesystem::path& path, const RegisterImage& image);

}  // namespace tiltrix
