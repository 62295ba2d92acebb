#pragma once

#include <filesystem>
#include <optional>

#include "platform/files/file_ops.h"

namespace tiltrix::sampling::testing {

// A device that opens as a file and takes no byte, as a full disk would: /dev/full. Windows
// has none of its own; under Wine, Linux's is reached through Wine's drive Z:. Nothing
// where there is none.
inline std::optional<std::filesystem::path> FullDevice() {
#ifdef _WIN32
    const std::filesystem::path device = "Z:\\dev\\full";
#else
    const std::filesystem::path device = "/dev/full";
#endif
    // Opened as a log is: a device that cannot be is of no use to a test.
    const files::OpenedFile opened = files::OpenGrowingFile(device);
    if (opened.error) return std::nullopt;
    files::CloseFile(opened.descriptor);
    return device;
}

}  // namespace tiltrix::sampling::testing
