/*
 * Makes the default system calls for replacing a file, each a thin step over one Windows call that
 * leaves the last error for the caller to read.
 */
#include "platform/files/file_calls.h"

#include <algorithm>

#include "platform/windows/windows_api.h"

namespace tiltrix::files {

NativeFile FileCalls::CreateNew(const std::filesystem::path& path) {
    // Shared for deleting, so that a failed save can remove it whoever looks at it.
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool FileCalls::Write(NativeFile file, std::span<const std::uint8_t> bytes, std::size_t& wrote) {
    // WriteFile counts in 32 bits, so one call asks for at most 1 GiB; a caller with more must go
    // on from `wrote`.
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    const bool written = ::WriteFile(file, bytes.data(), ask, &done, nullptr) != 0;
    wrote = done;
    return written;
}

bool FileCalls::Sync(NativeFile file) {
    return ::FlushFileBuffers(file) != 0;
}

bool FileCalls::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without leave to copy, a move to another volume fails.
    return ::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

FileCalls& SystemFileCalls() {
    static FileCalls calls;
    return calls;
}

}  // namespace tiltrix::files
