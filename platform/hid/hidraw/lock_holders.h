#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/hid/hid_host.h"

namespace tiltrix::hid {

// A file as the kernel's lock list names it: the device of the file system it lies on, and
// its inode there.
struct FileIdentity {
    unsigned major = 0;
    unsigned minor = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file open at `fd`; nothing when it cannot be asked.
std::optional<FileIdentity> IdentityOfOpenFile(int fd);

// The process holding a whole-file lock (flock) on `file`, by the text of /proc/locks.
// Requests still waiting for the lock hold nothing. Nothing when no holder is listed, or
// its process is not visible from here (the kernel then lists it as 0 or less).
std::optional<std::int64_t> FlockHolderProcess(std::string_view locks, const FileIdentity& file);

// The holder of `file`'s whole-file lock, by <procRoot>/locks, named by the command name
// in <procRoot>/<pid>/comm. Nothing when either cannot be read.
std::optional<SessionHolder> FindFlockHolder(const std::filesystem::path& procRoot,
                                             const FileIdentity& file);

}  // namespace tiltrix::hid
