/*
 * Reads a file to its end instead of asking for its size, because the size sysfs reports need not
 * match the content; an empty file gives an empty string.
 */
#include "platform/hid/sysfs_file.h"

#include <fstream>
#include <iterator>

namespace tiltrix::hid {

std::optional<std::string> ReadAttributeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        return std::nullopt;
    }
    return content;
}

}  // namespace tiltrix::hid
