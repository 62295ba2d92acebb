#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace tiltrix::files {

// A file's handle as Windows gives it (a HANDLE), without <windows.h> for every user.
using NativeFile = void*;

// The system calls through which a file is replaced, each as the system makes it, with the
// thread's last error set when it fails. A test wraps them to see the order of the steps
// or to have one fail as a folder or a disk would.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    // A new file for writing, never one that exists; INVALID_HANDLE_VALUE when refused.
    virtual NativeFile CreateNew(const std::filesystem::path& path);
    virtual bool Write(NativeFile file, std::span<const std::uint8_t> bytes, std::size_t& wrote);
    virtual bool Sync(NativeFile file);
    // Takes the name `to`, in place of a file that has it, in one step.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
};

// The system's own.
FileCalls& SystemFileCalls();

}  // namespace tiltrix::files
