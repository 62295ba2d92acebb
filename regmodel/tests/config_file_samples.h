#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "regmodel/register_image.h"

namespace tiltrix {

// Registers 0x08 and 0x09 are set to show that they stay out of the file.
inline const RegisterImage kExampleImage{0x11, 0x22, 0x05, 0x0A, 0x00, 0x80, 0x00,
                                         0x10, 0x4A, 0x00, 0x00, 0xEC, 0x80};

inline std::vector<std::uint8_t> FileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tiltrix
