#include "tools/tiltrix/results_file.h"

#include <filesystem>
#include <span>

#include "platform/files/appending_file.h"
#include "platform/files/file_ops.h"

namespace tiltrix::cli {
namespace {

// Another tiltrix holds the file only for one line and its sync; longer than this means a
// stalled disk or a program that keeps the lock, and the line is not recorded.
constexpr std::chrono::seconds kLockWait{10};
constexpr std::chrono::milliseconds kLockRetry{50};
// How much of the file's end is read at a time in looking for its last newline.
constexpr std::uint64_t kScanChunk = 4096;

constexpr const char* kReplacedWhileOpened =
    "the file was replaced by another while it was being opened";

std::error_code ShortRead() {
    return std::make_error_code(std::errc::io_error);
}

// Holds the file's lock for one append; other tiltrix processes take it too. A file system
// that cannot lock at all is appended to without: the lock only keeps tiltrix processes from
// taking each other's lines for unfinished ones.
class AppendLock {
public:
    AppendLock(int descriptor, Clock& clock) : descriptor_(descriptor) {
        const Clock::Duration limit = kLockWait;
        const Clock::Duration start = clock.Now();
        for (;;) {
            const files::LockAttempt attempt = files::TryLockFile(descriptor_);
            if (attempt == files::LockAttempt::Taken) {
                held_ = true;
                return;
            }
            if (attempt == files::LockAttempt::Unsupported) return;
            if (clock.Now() - start >= limit) {
                kept_ = true;
                return;
            }
            clock.Sleep(kLockRetry);
        }
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;
    ~AppendLock() {
        if (held_) files::UnlockFile(descriptor_);
    }
    // Another program kept the lock all through the wait.
    bool kept() const { return kept_; }

private:
    int descriptor_;
    bool held_ = false;
    bool kept_ = false;
};

}  // namespace

ResultsFile::~ResultsFile() {
    Close();
}

std::optional<std::string> ResultsFile::Open(const std::string& path) {
    std::error_code statError;
    const bool isNew = !std::filesystem::exists(path, statError) && !statError;
    const auto opened = files::OpenAppendingFile(path);
    if (opened.error) return opened.error.message();
    descriptor_ = opened.descriptor;
    // The appending descriptor writes only; the end of the file is read through a second
    // one, which must be the same file, whatever took the name in between.
    const auto reader = files::OpenForReading(path);
    reader_ = reader.descriptor;
    std::string error;
    if (reader.error) {
        error = reader.error.message();
    } else if (const auto appended = files::IdentityOf(descriptor_),
               readBack = files::IdentityOf(reader_);
               !appended || !readBack) {
        error = std::make_error_code(std::errc::bad_file_descriptor).message();
    } else if (*appended != *readBack) {
        error = kReplacedWhileOpened;
    } else if (isNew) {
        // A new file's name is written into its folder; the folder is synced so that the
        // name survives a power cut as the synced lines do.
        if (const auto synced = files::SyncFolderOf(path)) error = synced.message();
    }
    if (!error.empty()) {
        Close();
        return error;
    }
    path_ = path;
    return std::nullopt;
}

void ResultsFile::Close() {
    files::CloseFile(descriptor_);
    files::CloseFile(reader_);
    descriptor_ = reader_ = -1;
}

bool ResultsFile::CutUnfinishedLine(std::uint64_t& size,
                                    const std::function<void(const std::string&)>& note,
                                    std::error_code& error) {
    // Back from the end to the last newline; what follows it is the unfinished line.
    std::uint64_t end = size;
    while (end > 0) {
        const std::uint64_t start = end > kScanChunk ? end - kScanChunk : 0;
        std::uint8_t chunk[kScanChunk];
        const auto length = static_cast<std::size_t>(end - start);
        std::size_t got = 0;
        error = files::ReadAt(reader_, std::span(chunk, length), start, got);
        if (!error && got != length) error = ShortRead();
        if (error) return false;
        std::size_t at = length;
        while (at > 0 && chunk[at - 1] != '\n') --at;
        if (at > 0 || start == 0) {
            end = start + at;
            break;
        }
        end = start;
    }
    if (end == size) return true;
    if ((error = files::CutTo(descriptor_, end))) return false;
    note(path_ + ": an unfinished line at its end (" + std::to_string(size - end) +
         " bytes, left by a run that was cut off) was removed");
    size = end;
    return true;
}

std::optional<std::string> ResultsFile::Append(
    std::string_view line, Clock& clock, const std::function<void(const std::string&)>& note) {
    const AppendLock lock(descriptor_, clock);
    if (lock.kept()) return "another program keeps the file locked";
    std::uint64_t size = 0;
    if (const auto error = files::SizeOf(descriptor_, size)) return error.message();
    std::uint8_t last = '\n';
    if (size > 0) {
        std::size_t got = 0;
        auto error = files::ReadAt(reader_, std::span(&last, 1), size - 1, got);
        if (!error && got != 1) error = ShortRead();
        if (error) return error.message();
    }
    std::error_code error;
    if (last != '\n' && !CutUnfinishedLine(size, note, error)) return error.message();
    error = files::WriteAllBytes(
        descriptor_, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    if (!error) error = files::SyncFile(descriptor_);
    if (!error) return std::nullopt;
    // What went on of the line comes off again: the next line starts on a line of its own.
    if (!files::CutTo(descriptor_, size)) files::SyncFile(descriptor_);
    return error.message();
}

}  // namespace tiltrix::cli
