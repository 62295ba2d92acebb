#include "tools/tiltrix/results_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/files/appending_file.h"
#include "tools/tiltrix/descriptor_output.h"

namespace tiltrix::cli {
namespace {

// Another tiltrix holds the file only for one line and its sync; longer than this means a
// stalled disk or a program that keeps the lock, and the line is not recorded.
constexpr std::chrono::seconds kLockWait{10};
constexpr std::chrono::milliseconds kLockRetry{50};
// How much of the file's end is read at a time in looking for its last newline.
constexpr off_t kScanChunk = 4096;

std::string Reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// A new file's name is written into its folder; the folder is synced so that the name
// survives a power cut as the synced lines do.
int SyncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    const int error = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return error;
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
            if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return;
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
        if (held_) ::flock(descriptor_, LOCK_UN);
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
    struct stat info {};
    const bool isNew = ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
    const auto opened = files::OpenAppendingFile(path);
    if (opened.error) return opened.error.message();
    descriptor_ = opened.descriptor;
    // The appending handle writes only; the end of the file is read through a second one,
    // which must be the same file, whatever took the name in between.
    reader_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat appended {};
    struct stat readBack {};
    int error = 0;
    if (reader_ < 0 || ::fstat(descriptor_, &appended) != 0 || ::fstat(reader_, &readBack) != 0) {
        error = errno;
    } else if (appended.st_dev != readBack.st_dev || appended.st_ino != readBack.st_ino) {
        error = ESTALE;
    } else if (isNew) {
        error = SyncFolderOf(path);
    }
    if (error != 0) {
        Close();
        return Reason(error);
    }
    path_ = path;
    return std::nullopt;
}

void ResultsFile::Close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (reader_ >= 0) ::close(reader_);
    descriptor_ = reader_ = -1;
}

bool ResultsFile::CutUnfinishedLine(off_t& size,
                                    const std::function<void(const std::string&)>& note,
                                    int& error) {
    // Back from the end to the last newline; what follows it is the unfinished line.
    off_t end = size;
    while (end > 0) {
        const off_t start = end > kScanChunk ? end - kScanChunk : 0;
        char chunk[kScanChunk];
        const auto length = static_cast<std::size_t>(end - start);
        const ssize_t got = ::pread(reader_, chunk, length, start);
        if (got != static_cast<ssize_t>(length)) {
            error = got < 0 ? errno : EIO;
            return false;
        }
        std::size_t at = length;
        while (at > 0 && chunk[at - 1] != '\n') --at;
        if (at > 0 || start == 0) {
            end = start + static_cast<off_t>(at);
            break;
        }
        end = start;
    }
    if (end == size) return true;
    if (::ftruncate(descriptor_, end) != 0) {
        error = errno;
        return false;
    }
    note(path_ + ": an unfinished line at its end (" + std::to_string(size - end) +
         " bytes, left by a run that was cut off) was removed");
    size = end;
    return true;
}

std::optional<std::string> ResultsFile::Append(
    std::string_view line, Clock& clock, const std::function<void(const std::string&)>& note) {
    const AppendLock lock(descriptor_, clock);
    if (lock.kept()) return "another program keeps the file locked";
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) return Reason(errno);
    off_t size = info.st_size;
    int error = 0;
    char last = '\n';
    if (size > 0) {
        const ssize_t got = ::pread(reader_, &last, 1, size - 1);
        if (got != 1) return Reason(got < 0 ? errno : EIO);
    }
    if (last != '\n' && !CutUnfinishedLine(size, note, error)) return Reason(error);
    error = WriteAll(descriptor_, line);
    if (error == 0 && ::fsync(descriptor_) != 0) error = errno;
    if (error == 0) return std::nullopt;
    // What went on of the line comes off again: the next line starts on a line of its own.
    if (::ftruncate(descriptor_, size) == 0) ::fsync(descriptor_);
    return Reason(error);
}

}  // namespace tiltrix::cli
