/*
 * Finds out which process holds the flock on a file by searching the text of the kernel's lock
 * list. The file is known by device and inode, taken from an open descriptor, and each line of the
 * list is split into words and compared with it. The pid on the matching line then leads to the
 * command name under the same proc root. A step that fails gives nothing rather than a partial
 * holder.
 */
#include "platform/hid/hidraw/lock_holders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <string>
#include <vector>

#include "platform/hid/hidraw/sysfs_file.h"

namespace tiltrix::hid {
namespace {

constexpr std::string_view kLocksFile = "locks";
constexpr std::string_view kCommandNameFile = "comm";
constexpr std::string_view kWholeFileLock = "FLOCK";
constexpr std::string_view kWaitingMark = "->";
constexpr std::string_view kUnlocked = "UNLCK";

// Runs of blanks count as one separator, so the padded columns keep fixed word positions. The
// words are views into `line` and live no longer than its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        // Without a blank after the last word the search gives npos, which min turns into the end
        // of the line.
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, int base) {
    Number value{};
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // The whole text has to be a number: in base 16 "1f" gives 31, but "1fz" gives nothing.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "MAJOR:MINOR:INODE", the device numbers in hex and the inode in decimal.
std::optional<FileIdentity> ParseIdentity(std::string_view text) {
    const std::size_t first = text.find(':');
    // A missing first colon is carried over into `second`, so the one check below covers both.
    // "08:02:131" gives major 8, minor 2 and inode 131.
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto major = ParseNumber<unsigned>(text.substr(0, first), 16);
    const auto minor = ParseNumber<unsigned>(text.substr(first + 1, second - first - 1), 16);
    const auto inode = ParseNumber<std::uint64_t>(text.substr(second + 1), 10);
    if (!major || !minor || !inode) return std::nullopt;
    return FileIdentity{*major, *minor, *inode};
}

// One line: "<n>: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> <start> <end>".
std::optional<std::int64_t> HolderOfLine(std::string_view line, const FileIdentity& file) {
    // In "1: FLOCK ADVISORY WRITE 812 08:02:131 0 EOF" word 4 is the pid 812 and word 5 the file.
    // A waiting request has "->" as word 1, which shifts the rest by one.
    const auto words = Words(line);
    constexpr std::size_t kType = 1;
    constexpr std::size_t kAccess = 3;
    constexpr std::size_t kProcess = 4;
    constexpr std::size_t kFile = 5;
    // A request still waiting for the lock holds nothing.
    if (words.size() > kType && words[kType] == kWaitingMark) return std::nullopt;
    if (words.size() <= kFile || words[kType] != kWholeFileLock || words[kAccess] == kUnlocked) {
        return std::nullopt;
    }
    // An identity that did not parse is an empty optional, which equals no file, so a malformed
    // line is passed over.
    if (ParseIdentity(words[kFile]) != file) return std::nullopt;
    return ParseNumber<std::int64_t>(words[kProcess], 10);
}

}  // namespace

std::optional<FileIdentity> IdentityOfOpenFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    // st_dev is the device of the file system the node lies on, which the lock list uses, not the
    // node's own number in st_rdev.
    return FileIdentity{::major(status.st_dev), ::minor(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::int64_t> FlockHolderProcess(std::string_view locks, const FileIdentity& file) {
    std::size_t start = 0;
    while (start < locks.size()) {
        const std::size_t end = std::min(locks.find('\n', start), locks.size());
        const auto holder = HolderOfLine(locks.substr(start, end - start), file);
        // The first line that yields a pid settles the answer, even when that pid is 0 or less.
        if (holder) return *holder > 0 ? holder : std::nullopt;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<SessionHolder> FindFlockHolder(const std::filesystem::path& procRoot,
                                             const FileIdentity& file) {
    const auto locks = ReadAttributeFile(procRoot / kLocksFile);
    if (!locks) return std::nullopt;
    const auto process = FlockHolderProcess(*locks, file);
    if (!process) return std::nullopt;
    // The process may have exited since the list was read; its comm is then gone and no holder is
    // reported.
    auto program = ReadAttributeFile(procRoot / std::to_string(*process) / kCommandNameFile);
    if (!program) return std::nullopt;
    while (!program->empty() && program->back() == '\n') program->pop_back();
    if (program->empty()) return std::nullopt;
    return SessionHolder{std::move(*program), *process};
}

}  // namespace tiltrix::hid
