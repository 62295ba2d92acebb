/*
 * Turns Windows error codes into std::error_code values. A code with a POSIX counterpart becomes
 * an errno value in the generic category, so it compares equal to the matching std::errc; the rest
 * keep their number in the system category.
 */
#include "platform/files/windows/windows_errors.h"

#include <cerrno>

#include "platform/windows/windows_api.h"

namespace tiltrix::files {
namespace {

int AsErrno(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
            return EIO;
        // 0 means no counterpart; FromWindowsError tests for it, so no case above may return it.
        default:
            return 0;
    }
}

}  // namespace

std::error_code FromWindowsError(unsigned long code) {
    // ERROR_ACCESS_DENIED, for instance, becomes EACCES and so equals
    // std::errc::permission_denied, which file replacement tests before it rewrites in place.
    if (const int value = AsErrno(code)) return {value, std::generic_category()};
    return {static_cast<int>(code), std::system_category()};
}

std::error_code LastWindowsError() {
    // Call this right after the failure: a later Windows call, even a CloseHandle during cleanup,
    // may overwrite the thread's last error.
    return FromWindowsError(::GetLastError());
}

}  // namespace tiltrix::files
