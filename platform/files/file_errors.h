#pragma once

#include <system_error>

namespace tiltrix::files {

// What the system's errno values cannot say about a name the user chose.
enum class FileError {
    NotRegularFile = 1,  // a directory, a FIFO, a device or a socket: never read or replaced
};

const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

}  // namespace tiltrix::files

template <>
struct std::is_error_code_enum<tiltrix::files::FileError> : std::true_type {};
