#include "regmodel/config_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "regmodel/config_file_format.h"
#include "regmodel/hex_byte.h"

namespace tiltrix {
namespace {

[[noreturn]] void ThrowFileError(int error, const char* what, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(),
                            std::string(what) + " configuration file " + path.string());
}

// Owns the descriptor so that an error on any path still releases it.
class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path)
        : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
        if (fd_ < 0) {
            ThrowFileError(errno, "cannot create", path_);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    void Write(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                ThrowFileError(errno, "cannot write", path_);
            }
            if (n == 0) {
                ThrowFileError(EIO, "cannot write", path_);
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // Closing can be where a delayed write error shows, so it is checked too.
    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            ThrowFileError(errno, "cannot close", path_);
        }
    }

private:
    std::filesystem::path path_;
    int fd_;
};

}  // namespace

std::vector<std::uint8_t> ConfigFileBytes(const RegisterImage& image) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kConfigFileSize);
    for (std::size_t k = 0; k < kConfigLineCount; ++k) {
        const std::u16string line =
            FormatHexByte(image[kFirstConfigIndex + k]) + std::u16string(kConfigLineEnd);
        for (const char16_t unit : line) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
    }
    return bytes;
}

void SaveConfigFile(const std::filesystem::path& path, const RegisterImage& image) {
    // The caller composes first, so a field that cannot be composed never empties a file.
    OutputFile file(path);
    file.Write(ConfigFileBytes(image));
    file.Close();
}

}  // namespace tiltrix
