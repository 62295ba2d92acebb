#include "platform/files/replacing_file.h"

#include <process.h>

#include <atomic>
#include <string>

#include "platform/files/file_errors.h"
#include "platform/files/windows/opening.h"
#include "platform/files/windows/windows_errors.h"

namespace tiltrix::files {
namespace {

// Another save in the same folder at the same moment may hold a name; a few more tries
// find a free one.
constexpr int kNameTries = 16;

// What the name holds now: nothing, a link (replaced itself) or a file on a disk.
struct Existing {
    bool file = false;
};

std::error_code Inspect(const std::filesystem::path& path, Existing& existing) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        // A missing folder is told when the new file cannot be made in it.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        // A pipe or a device may have no attributes to give; what it is tells it apart.
        const CheckedHandle opened =
            OpenChecked(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, Takes::DiskFiles);
        if (opened.error == FileError::NotRegularFile) return opened.error;
        if (!opened.error) ::CloseHandle(opened.handle);
        return FromWindowsError(code);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileError::NotRegularFile;
    // Marked as not to be changed: Windows refuses to replace it, and so is it refused here
    // before anything is made, whatever the file system would let through.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return std::make_error_code(std::errc::permission_denied);
    }
    // A device or a pipe has attributes too; only what it is tells them from a file.
    const CheckedHandle opened =
        OpenChecked(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, Takes::DiskFiles);
    if (opened.error) return opened.error;
    ::CloseHandle(opened.handle);
    existing.file = true;
    return {};
}

struct NewFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::filesystem::path path;
    std::error_code error;
};

NewFile CreateBeside(FileCalls& calls, const std::filesystem::path& path) {
    NewFile file;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        // A hidden-looking name of fixed length, so that a name near the longest allowed
        // still fits.
        file.path = path.parent_path() / (".tiltrix-new-" + std::to_string(::_getpid()) + "-" +
                                          std::to_string(counter++));
        file.handle = calls.CreateNew(file.path);
        if (file.handle != INVALID_HANDLE_VALUE) return file;
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            file.error = FromWindowsError(code);
            return file;
        }
    }
    file.error = FromWindowsError(ERROR_FILE_EXISTS);
    return file;
}

std::error_code WriteAll(FileCalls& calls, HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        std::size_t wrote = 0;
        if (!calls.Write(file, bytes, wrote)) return LastWindowsError();
        if (wrote == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(wrote);
    }
    return {};
}

// The contents are on the disk before they take the name, so a crash right after the
// rename cannot leave an empty file where the old one was. Closes the file either way.
std::error_code Finish(FileCalls& calls, HANDLE file, std::span<const std::uint8_t> bytes) {
    std::error_code error = WriteAll(calls, file, bytes);
    if (!error && !calls.Sync(file)) error = LastWindowsError();
    if (!::CloseHandle(file) && !error) error = LastWindowsError();
    return error;
}

// A folder the user may not write to (or whose file may not be replaced) still lets a
// file in it be written.
bool FolderRefuses(const std::error_code& error) {
    return error == std::errc::permission_denied;
}

// What the partly-rewritten message can say: the C library's words for the failure.
std::error_code AsErrno(const std::error_code& error) {
    if (error.category() == std::generic_category()) return error;
    return std::make_error_code(std::errc::io_error);
}

bool SetSize(HANDLE file, LONGLONG size) {
    LARGE_INTEGER at{};
    at.QuadPart = size;
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

// The old file is rewritten where it is, so it keeps its owner, access and links. A disk
// too full for what the file grows by is found before any byte of it changes, by growing
// it first; a failure after that is said to have cost the file.
std::error_code RewriteInPlace(FileCalls& calls, const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    const CheckedHandle opened = OpenChecked(path, GENERIC_WRITE, OPEN_EXISTING, Takes::DiskFiles);
    if (opened.error) return opened.error;
    const HANDLE file = opened.handle;
    LARGE_INTEGER oldSize{};
    if (!::GetFileSizeEx(file, &oldSize)) {
        const std::error_code error = LastWindowsError();
        ::CloseHandle(file);
        return error;
    }
    const auto newSize = static_cast<LONGLONG>(bytes.size());
    if (newSize > oldSize.QuadPart && !SetSize(file, newSize)) {
        const std::error_code error = LastWindowsError();
        const bool restored = SetSize(file, oldSize.QuadPart);
        ::CloseHandle(file);
        return restored ? error : PartlyRewritten(AsErrno(error));
    }
    std::error_code error;
    if (!::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) error = LastWindowsError();
    if (!error) error = WriteAll(calls, file, bytes);
    if (!error && !SetSize(file, newSize)) error = LastWindowsError();
    if (!error && !calls.Sync(file)) error = LastWindowsError();
    if (!::CloseHandle(file) && !error) error = LastWindowsError();
    return error ? PartlyRewritten(AsErrno(error)) : std::error_code();
}

}  // namespace

std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) {
    return ReplaceFileContents(path, bytes, SystemFileCalls());
}

// The new file has the folder's inherited access, which is what the old one had unless
// someone gave it its own: Windows has no group to carry over as POSIX does.
std::error_code ReplaceFileContents(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, FileCalls& calls) {
    Existing existing;
    if (const auto error = Inspect(path, existing)) return error;
    if (!path.has_filename()) return std::make_error_code(std::errc::is_a_directory);
    const NewFile file = CreateBeside(calls, path);
    if (file.error) {
        if (existing.file && FolderRefuses(file.error)) return RewriteInPlace(calls, path, bytes);
        return file.error;
    }
    if (const auto error = Finish(calls, file.handle, bytes)) {
        ::DeleteFileW(file.path.c_str());
        return error;
    }
    if (!calls.Rename(file.path, path)) {
        const std::error_code error = LastWindowsError();
        ::DeleteFileW(file.path.c_str());
        if (existing.file && FolderRefuses(error)) return RewriteInPlace(calls, path, bytes);
        return error;
    }
    return {};
}

}  // namespace tiltrix::files
