#pragma once

#include <system_error>

namespace tiltrix::files {

// What the system's errno values cannot say about a name the user chose.
enum class FileError {
    NotRegularFile = 1,  // a directory, a FIFO, a device or a socket: never read or replaced
};

const std::error_category& FileErrorCategory();
std::error_code make_error_code(FileError error);

// A file rewritten where it is, because its folder takes no new file, that a failure
// stopped partway: it may now hold only a part of the new contents. The value is the
// system's errno, and the message says both what failed and what it cost.
const std::error_category& PartlyRewrittenCategory();
std::error_code PartlyRewritten(const std::error_code& cause);

}  // namespace tiltrix::files

template <>
struct std::is_error_code_enum<tiltrix::files::FileError> : std::true_type {};
