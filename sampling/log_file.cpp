/*
 * Turns readings into log lines and writes them to a file through its descriptor. Create sets
 * descriptor, path, identity and byte count, WriteLine advances the count by whole lines, and
 * Close resets all four. Nothing here locks, so calls on one LogFile must not overlap.
 */
#include "sampling/log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/growing_file.h"

namespace tiltrix::sampling {
namespace {

std::string SystemReason(int error) {
    return std::strerror(error);
}

}  // namespace

std::vector<std::uint8_t> FormatLogLine(std::int64_t timeStamp, const AccelSample& sample) {
    // Large enough for the longest line: 20 characters of stamp, three 32-bit values of 11, three
    // semicolons, CR LF and the terminator make 59.
    char text[96];
    const int length =
        std::snprintf(text, sizeof text, "%lld;%d;%d;%d\r\n", static_cast<long long>(timeStamp),
                      sample.x, sample.y, sample.z);
    std::vector<std::uint8_t> units;
    units.reserve(2 * static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        units.push_back(static_cast<std::uint8_t>(text[i]));
        // The text is plain ASCII, so the high byte is zero: '7' becomes 0x37 0x00.
        units.push_back(0);
    }
    return units;
}

std::int64_t CurrentTimeStamp(const Clock& clock) {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.CalendarNow().time_since_epoch())
        .count();
}

LogFile::~LogFile() {
    Close();
}

FileError LogFile::Create(const std::filesystem::path& path) {
    Close();
    const files::OpenedFile opened = files::OpenGrowingFile(path);
    // Close has already run, so a failed Create leaves the object closed.
    if (opened.error) return opened.error.message();
    descriptor_ = opened.descriptor;
    path_ = path;
    written_ = 0;
    identity_ = files::IdentityOf(descriptor_).value_or(FileIdentity{});
    return std::nullopt;
}

FileError LogFile::WriteLine(std::span<const std::uint8_t> line) {
    if (!IsOpen()) return SystemReason(EBADF);
    std::size_t done = 0;
    while (done < line.size()) {
        std::size_t wrote = 0;
        if (const auto error = files::WriteSome(descriptor_, line.subspan(done), wrote)) {
            // A part of a line would read as a false reading.
            if (done > 0) files::CutTo(descriptor_, written_);
            return error.message();
        }
        done += wrote;
    }
    // Advanced only after the whole line is in. With 36 bytes counted, a line failing after 10
    // more is cut back from 46 to 36.
    written_ += line.size();
    return std::nullopt;
}

void LogFile::Close() {
    files::CloseFile(descriptor_);
    descriptor_ = -1;
    path_.clear();
    identity_ = {};
    written_ = 0;
}

}  // namespace tiltrix::sampling
