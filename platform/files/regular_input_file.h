#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace tiltrix::files {

// A file the user chose, opened for reading only when it is a regular file. The open never
// waits: a FIFO without a writer or a device (on Windows a pipe or the console) would
// otherwise hold the window for good.
class RegularInputFile {
public:
    explicit RegularInputFile(const std::filesystem::path& path);
    RegularInputFile(const RegularInputFile&) = delete;
    RegularInputFile& operator=(const RegularInputFile&) = delete;
    ~RegularInputFile();

    bool IsOpen() const { return descriptor_ >= 0; }
    // Why the file is not open: the system's reason, or FileError::NotRegularFile.
    std::error_code OpenError() const { return openError_; }
    // Bytes read into the buffer, 0 at the end of the file, -1 with errno on an error.
    ssize_t Read(std::span<std::uint8_t> buffer);

private:
    int descriptor_ = -1;
    std::error_code openError_;
};

}  // namespace tiltrix::files
