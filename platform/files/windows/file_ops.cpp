/*
 * Offers file operations on C library descriptors, whichever layer does the work: plain reads and
 * writes go through the C library, while positions, sizes, locks and identities use the Windows
 * handle beneath. Failures come back as error codes, made from errno or from the thread's last
 * Windows error. Reads and writes may do less than asked, so callers loop on the count given back.
 */
#include "platform/files/file_ops.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/windows/opening.h"
#include "platform/files/windows/windows_errors.h"

namespace tiltrix::files {
namespace {

// The most one call of the C library's takes at once.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

// The descriptor still owns the handle: it is borrowed for one call and must not be closed by
// itself.
HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

// To be called straight after the failing call, before another one can change errno.
std::error_code LastErrno() {
    return {errno, std::generic_category()};
}

// An index is unique only within its volume, so both are kept. The halves are joined to 64 bits:
// high 2 and low 5 give 0x200000005.
FileIdentity IdentityOfInfo(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Far past any end a file has: the lock keeps the programs that ask for it apart without
// barring any byte of the file, since Windows's locks bar the locked bytes even to the
// locking program's other handles.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFF;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// One byte at offset 2^63 - 1. Locking and unlocking both take the region from here, since Windows
// unlocks only exactly what was locked.
OVERLAPPED LockRegion() {
    OVERLAPPED region{};
    region.Offset = kLockOffsetLow;
    region.OffsetHigh = kLockOffsetHigh;
    return region;
}

}  // namespace

OpenedFile OpenForReading(const std::filesystem::path& path) {
    const CheckedHandle opened = OpenChecked(path, GENERIC_READ, OPEN_EXISTING, Takes::DiskFiles);
    if (opened.error) return {-1, opened.error};
    return AsDescriptor(opened.handle, _O_RDONLY);
}

// Takes the -1 of a failed open and does nothing with it.
void CloseFile(int descriptor) {
    if (descriptor >= 0) ::_close(descriptor);
}

std::error_code WriteSome(int descriptor, std::span<const std::uint8_t> bytes, std::size_t& wrote) {
    wrote = 0;
    const auto ask = static_cast<unsigned>(std::min(bytes.size(), kMostAtOnce));
    const int n = ::_write(descriptor, bytes.data(), ask);
    if (n < 0) return LastErrno();
    // Nothing written though something was asked would make a caller loop forever, so it counts as
    // a full disk. An empty span is a success with 0 written.
    if (n == 0 && ask > 0) return std::make_error_code(std::errc::no_space_on_device);
    wrote = static_cast<std::size_t>(n);
    return {};
}

// Success with `got` at 0 means the end of the file, provided the buffer is not empty.
std::error_code ReadSome(int descriptor, std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    const int n = ::_read(descriptor, buffer.data(),
                          static_cast<unsigned>(std::min(buffer.size(), kMostAtOnce)));
    if (n < 0) return LastErrno();
    got = static_cast<std::size_t>(n);
    return {};
}

std::error_code ReadAt(int descriptor, std::span<std::uint8_t> buffer, std::uint64_t offset,
                       std::size_t& got) {
    got = 0;
    OVERLAPPED at{};
    // The offset is split into two halves: 0x100000005 becomes high 1 and low 5. On a handle
    // opened for ordinary waiting calls, this read also moves the file position.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    const auto ask = static_cast<DWORD>(std::min(buffer.size(), kMostAtOnce));
    if (!::ReadFile(HandleOf(descriptor), buffer.data(), ask, &done, &at)) {
        const DWORD code = ::GetLastError();
        // With an explicit offset, Windows reports a read at or past the end as a failure; it is
        // turned into a success with 0 bytes, as ReadSome gives.
        if (code == ERROR_HANDLE_EOF) return {};
        return FromWindowsError(code);
    }
    got = done;
    return {};
}

std::error_code SizeOf(int descriptor, std::uint64_t& size) {
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(HandleOf(descriptor), &length)) return LastWindowsError();
    size = static_cast<std::uint64_t>(length.QuadPart);
    return {};
}

// The end is set at the file position, so the position is moved first and stays at `size`
// afterwards. A size beyond the present end makes the file longer.
std::error_code CutTo(int descriptor, std::uint64_t size) {
    const HANDLE handle = HandleOf(descriptor);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        return LastWindowsError();
    }
    return {};
}

std::error_code SyncFile(int descriptor) {
    return ::FlushFileBuffers(HandleOf(descriptor)) ? std::error_code() : LastWindowsError();
}

// Does nothing and reports success, so callers need no case of their own for Windows.
std::error_code SyncFolderOf(const std::filesystem::path&) {
    return {};
}

std::optional<FileIdentity> IdentityOf(int descriptor) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(HandleOf(descriptor), &info)) return std::nullopt;
    return IdentityOfInfo(info);
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path) {
    // No access asked: only what the file is. Backup semantics let a folder be opened too.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    return IdentityOfInfo(info);
}

// Never waits. Busy means that another handle holds the lock; every other failure counts as
// Unsupported, so a caller can tell the two apart.
LockAttempt TryLockFile(int descriptor) {
    OVERLAPPED region = LockRegion();
    if (::LockFileEx(HandleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                     1, 0, &region)) {
        return LockAttempt::Taken;
    }
    const DWORD code = ::GetLastError();
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? LockAttempt::Busy
                                                                    : LockAttempt::Unsupported;
}

void UnlockFile(int descriptor) {
    OVERLAPPED region = LockRegion();
    ::UnlockFileEx(HandleOf(descriptor), 0, 1, 0, &region);
}

}  // namespace tiltrix::files
