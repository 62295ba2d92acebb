#include "platform/files/growing_file.h"

#include <fcntl.h>

#include "platform/files/windows/opening.h"
#include "platform/files/windows/windows_errors.h"

namespace tiltrix::files {

OpenedFile OpenGrowingFile(const std::filesystem::path& path) {
    // Emptied only once it is known to be a file on a disk; a device has nothing to empty.
    const CheckedHandle opened =
        OpenChecked(path, GENERIC_WRITE, OPEN_ALWAYS, Takes::DiskFilesAndDevices);
    if (opened.error) return {-1, opened.error};
    if (::GetFileType(opened.handle) == FILE_TYPE_DISK && !::SetEndOfFile(opened.handle)) {
        const std::error_code error = LastWindowsError();
        ::CloseHandle(opened.handle);
        return {-1, error};
    }
    return AsDescriptor(opened.handle, _O_WRONLY);
}

}  // namespace tiltrix::files
