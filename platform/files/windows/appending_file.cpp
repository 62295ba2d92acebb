#include "platform/files/appending_file.h"

#include <fcntl.h>

#include "platform/files/windows/opening.h"

namespace tiltrix::files {

OpenedFile OpenAppendingFile(const std::filesystem::path& path) {
    // Write access, not only appending, so that a line that failed can be cut back off; the
    // C library moves to the end before every write.
    const CheckedHandle opened = OpenChecked(path, GENERIC_WRITE, OPEN_ALWAYS, Takes::DiskFiles);
    if (opened.error) return {-1, opened.error};
    return AsDescriptor(opened.handle, _O_WRONLY | _O_APPEND);
}

}  // namespace tiltrix::files
