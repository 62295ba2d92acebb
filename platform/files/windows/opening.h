#pragma once

#include <filesystem>
#include <system_error>

#include "platform/files/growing_file.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::files {

// What an opener takes besides a file on a disk: a device such as NUL or the console is
// written as chosen by a log; a pipe is taken by none, since the other end could hold it.
enum class Takes { DiskFiles, DiskFilesAndDevices };

struct CheckedHandle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::error_code error;
};

// Opens the name with CreateFileW, shared with every other reader and writer (as on POSIX,
// where nothing is locked by opening it), and keeps it only when `takes` takes what it is.
// Never waits: a pipe without a free end is refused at once. A folder is refused with
// "is a directory" when it was to be written, as not a regular file when it was to be read.
CheckedHandle OpenChecked(const std::filesystem::path& path, DWORD access, DWORD disposition,
                          Takes takes);

// The C library's descriptor for the handle, in binary mode with `flags`; the handle
// belongs to it from here, or is closed when there is none.
OpenedFile AsDescriptor(HANDLE handle, int flags);

}  // namespace tiltrix::files
