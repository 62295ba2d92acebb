/*
 * Opens a path and hands it on only if the opened object is of a kind the caller takes.
 * OpenChecked yields a Windows handle or an error, and AsDescriptor then turns the handle into a C
 * library descriptor that owns it.
 */
#include "platform/files/windows/opening.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "platform/files/file_errors.h"
#include "platform/files/windows/windows_errors.h"

namespace tiltrix::files {
namespace {

// A path whose attributes cannot be read counts as no folder, so the first error is kept.
bool IsFolder(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Pipes are never taken, nor is a type Windows cannot tell.
bool Taken(DWORD type, Takes takes) {
    return type == FILE_TYPE_DISK ||
           (takes == Takes::DiskFilesAndDevices && type == FILE_TYPE_CHAR);
}

}  // namespace

CheckedHandle OpenChecked(const std::filesystem::path& path, DWORD access, DWORD disposition,
                          Takes takes) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // Every instance of the pipe is taken: waiting for one is what must not happen.
        if (code == ERROR_PIPE_BUSY) return {INVALID_HANDLE_VALUE, FileError::NotRegularFile};
        // A folder is opened only with backup semantics, and refused as access otherwise.
        if (code == ERROR_ACCESS_DENIED && IsFolder(path)) {
            // A folder opened with GENERIC_WRITE gives is_a_directory, and one opened only for
            // reading gives NotRegularFile.
            const bool writing = (access & GENERIC_WRITE) != 0;
            return {INVALID_HANDLE_VALUE, writing ? std::make_error_code(std::errc::is_a_directory)
                                                  : make_error_code(FileError::NotRegularFile)};
        }
        return {INVALID_HANDLE_VALUE, FromWindowsError(code)};
    }
    // Asked of the open handle, not of the path, so the answer holds for the very object that is
    // used.
    if (!Taken(::GetFileType(handle), takes)) {
        ::CloseHandle(handle);
        return {INVALID_HANDLE_VALUE, FileError::NotRegularFile};
    }
    return {handle, {}};
}

// Takes over the handle in both outcomes: closing the descriptor closes it, and a failure closes
// it here.
OpenedFile AsDescriptor(HANDLE handle, int flags) {
    const int descriptor =
        ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        return {-1, std::make_error_code(std::errc::too_many_files_open)};
    }
    return {descriptor, {}};
}

}  // namespace tiltrix::files
