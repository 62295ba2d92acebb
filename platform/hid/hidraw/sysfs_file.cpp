#include "platform/hid/hidraw/sysfs_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {
namespace {

// An attribute is at most a page and a report descriptor at most 4096 bytes: one read
// takes it whole, one more sees the end.
constexpr std::size_t kReadChunk = 4096;

std::optional<std::string> ReadToEnd(const UniqueFd& file) {
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    std::string content;
    std::array<char, kReadChunk> chunk;
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk.data(), chunk.size());
        if (got == 0) {
            return content;
        }
        if (got > 0) {
            content.append(chunk.data(), static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

}  // namespace

std::optional<std::string> ReadAttributeFile(const std::filesystem::path& path) {
    return ReadToEnd(UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

std::optional<std::string> ReadAttributeFileAt(int directory, const char* name) {
    return ReadToEnd(UniqueFd(::openat(directory, name, O_RDONLY | O_CLOEXEC)));
}

}  // namespace tiltrix::hid
