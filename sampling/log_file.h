#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modulelink/accel_sample.h"
#include "platform/clock.h"
#include "platform/files/file_ops.h"

namespace tiltrix::sampling {

// Why a file operation failed, in the system's words; nothing when it worked.
using FileError = std::optional<std::string>;

// The log line of one reading: stamp, x, y and z as "%d;%d;%d;%d\r\n" in UTF-16
// little-endian code units, no byte-order mark.
std::vector<std::uint8_t> FormatLogLine(std::int64_t timeStamp, const AccelSample& sample);

// Whole seconds since 1970-01-01 00:00:00 UTC. 64 bits: a 32-bit count runs out in 2038.
std::int64_t CurrentTimeStamp(const Clock& clock);

// Which file a name stands for: two names of one file (a link, "./a" and "a") are one.
using files::FileIdentity;
// The file the name stands for now, following links; nothing when there is none.
using files::IdentityAt;

// The log file, written a whole line at a time straight to the system: a line reported
// written is in the file, and a line that fails leaves no part of itself behind.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    // Creates the file for writing, emptying one of that name, without ever waiting on it:
    // a FIFO is refused (see files::OpenGrowingFile). Closes an open one first.
    FileError Create(const std::filesystem::path& path);
    bool IsOpen() const { return descriptor_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }
    // The file created, as it was when it was created.
    const FileIdentity& Identity() const { return identity_; }
    FileError WriteLine(std::span<const std::uint8_t> line);
    void Close();

private:
    int descriptor_ = -1;
    std::filesystem::path path_;
    FileIdentity identity_;
    // Bytes of the complete lines written so far: where a failed line is cut back to.
    std::uint64_t written_ = 0;
};

}  // namespace tiltrix::sampling
