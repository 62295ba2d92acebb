#include "sampling/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/growing_file.h"

namespace tiltrix::sampling {
namespace {

std::string SystemReason(int error) {
    return std::strerror(error);
}

FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::vector<std::uint8_t> FormatLogLine(std::int64_t timeStamp, const AccelSample& sample) {
    char text[96];
    const int length =
        std::snprintf(text, sizeof text, "%lld;%d;%d;%d\r\n", static_cast<long long>(timeStamp),
                      sample.x, sample.y, sample.z);
    std::vector<std::uint8_t> units;
    units.reserve(2 * static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        units.push_back(static_cast<std::uint8_t>(text[i]));
        units.push_back(0);
    }
    return units;
}

std::int64_t CurrentTimeStamp(const Clock& clock) {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.CalendarNow().time_since_epoch())
        .count();
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

LogFile::~LogFile() {
    Close();
}

FileError LogFile::Create(const std::filesystem::path& path) {
    Close();
    const files::OpenedFile opened = files::OpenGrowingFile(path);
    if (opened.error) return opened.error.message();
    descriptor_ = opened.descriptor;
    path_ = path;
    written_ = 0;
    struct stat info {};
    identity_ = ::fstat(descriptor_, &info) == 0 ? IdentityOf(info) : FileIdentity{};
    return std::nullopt;
}

FileError LogFile::WriteLine(std::span<const std::uint8_t> line) {
    if (!IsOpen()) return SystemReason(EBADF);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t wrote = ::write(descriptor_, line.data() + done, line.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            // A part of a line would read as a false reading.
            if (done > 0 && ::ftruncate(descriptor_, static_cast<off_t>(written_)) == 0) {
                ::lseek(descriptor_, static_cast<off_t>(written_), SEEK_SET);
            }
            return SystemReason(error);
        }
        done += static_cast<std::size_t>(wrote);
    }
    written_ += line.size();
    return std::nullopt;
}

void LogFile::Close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    path_.clear();
    identity_ = {};
    written_ = 0;
}

}  // namespace tiltrix::sampling
