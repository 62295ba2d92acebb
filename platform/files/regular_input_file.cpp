/*
 * Opens a path once in the constructor, reads through the one descriptor it owns and closes that
 * in the destructor; error codes from the file operations turn into errno and -1, as with POSIX
 * read.
 */
#include "platform/files/regular_input_file.h"

#include <cerrno>

#include "platform/files/file_ops.h"

namespace tiltrix::files {

RegularInputFile::RegularInputFile(const std::filesystem::path& path) {
    const OpenedFile opened = OpenForReading(path);
    descriptor_ = opened.descriptor;
    openError_ = opened.error;
}

RegularInputFile::~RegularInputFile() {
    CloseFile(descriptor_);
}

ssize_t RegularInputFile::Read(std::span<std::uint8_t> buffer) {
    // After a failed open every read fails here, before the descriptor is used.
    if (descriptor_ < 0) {
        errno = EBADF;
        return -1;
    }
    std::size_t got = 0;
    if (const auto error = ReadSome(descriptor_, buffer, got)) {
        errno = error.value();
        return -1;
    }
    return static_cast<ssize_t>(got);
}

}  // namespace tiltrix::files
