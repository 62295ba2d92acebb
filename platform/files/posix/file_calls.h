#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace tiltrix::files {

// The system calls through which a file is replaced, each as the system makes it, errno
// and all. A test wraps them to see what was asked (the mode a file is created with, the
// order of the steps) or to have one fail as a folder or a disk would.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int Open(const std::filesystem::path& path, int flags, mode_t mode);
    // The group alone; the owner stays.
    virtual int ChangeGroup(int descriptor, gid_t group);
    virtual ssize_t Write(int descriptor, std::span<const std::uint8_t> bytes);
    virtual int Sync(int descriptor);
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
};

// The system's own.
FileCalls& SystemFileCalls();

}  // namespace tiltrix::files
