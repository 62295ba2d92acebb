#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tiltrix::hid {

// The whole content of a small attribute file, or nothing when it cannot be read.
std::optional<std::string> ReadAttributeFile(const std::filesystem::path& path);

}  // namespace tiltrix::hid
