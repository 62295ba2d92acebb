#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "regmodel/register_image.h"

namespace tiltrix {

// The bytes of the configuration file for the configuration registers of an image.
std::vector<std::uint8_t> ConfigFileBytes(const RegisterImage& image);

// Creates the file (emptying an existing one) and writes the configuration. Any failure
// throws std::system_error with the errno and the file's name.
void SaveConfigFile(const std::filesystem::path& path, const RegisterImage& image);

}  // namespace tiltrix
