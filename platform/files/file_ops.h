#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "platform/files/growing_file.h"

namespace tiltrix::files {

// The steps that the users of an opened descriptor take on it, in one form for every
// system. Each gives the system's reason, in the C library's words wherever the failure has
// an errno (a full disk, no permission), so that a message reads alike on every system.

// Opens an existing regular file for reading, never waiting (see RegularInputFile).
OpenedFile OpenForReading(const std::filesystem::path& path);
void CloseFile(int descriptor);

// Bytes written, which may be fewer than asked; a write that takes nothing is an error.
std::error_code WriteSome(int descriptor, std::span<const std::uint8_t> bytes, std::size_t& wrote);
std::error_code WriteAllBytes(int descriptor, std::span<const std::uint8_t> bytes);
// Bytes read at the file's position, 0 at its end.
std::error_code ReadSome(int descriptor, std::span<std::uint8_t> buffer, std::size_t& got);
// Bytes read at `offset`, 0 past the end. The file's position is kept on POSIX but may move
// on Windows: a descriptor read this way is read this way only.
std::error_code ReadAt(int descriptor, std::span<std::uint8_t> buffer, std::uint64_t offset,
                       std::size_t& got);
std::error_code SizeOf(int descriptor, std::uint64_t& size);
// Cuts the file to `size` bytes and puts its position there.
std::error_code CutTo(int descriptor, std::uint64_t size);
// The contents and the size are on the disk when it returns.
std::error_code SyncFile(int descriptor);
// A new name in the folder is on the disk too: needed on POSIX, where the folder is a file
// of its own; Windows's file systems journal a name with the file, and have nothing to do.
std::error_code SyncFolderOf(const std::filesystem::path& path);

// Which file a descriptor or a name stands for: two names of one file are one.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(int descriptor);
// Following links; nothing when there is no file.
std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path);

// An exclusive lock on the whole file among the programs that ask for it, which does not
// wait: Taken, Busy while another holds it, Unsupported where the file system has none.
enum class LockAttempt { Taken, Busy, Unsupported };
LockAttempt TryLockFile(int descriptor);
void UnlockFile(int descriptor);

}  // namespace tiltrix::files
