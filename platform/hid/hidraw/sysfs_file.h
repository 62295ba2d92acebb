#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tiltrix::hid {

// The whole content of a small attribute file, or nothing when it cannot be read.
std::optional<std::string> ReadAttributeFile(const std::filesystem::path& path);
// The same for a file named from an open directory (`name` may lead out of it with "..").
std::optional<std::string> ReadAttributeFileAt(int directory, const char* name);

}  // namespace tiltrix::hid
