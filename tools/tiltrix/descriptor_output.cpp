#include "tools/tiltrix/descriptor_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/files/growing_file.h"

namespace tiltrix::cli {

int WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A descriptor that takes nothing and says nothing would keep this loop forever.
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::streamsize DescriptorOutput::xsputn(const char* bytes, std::streamsize count) {
    if (writeError_ != 0) return 0;
    writeError_ = WriteAll(descriptor_, std::string_view(bytes, static_cast<std::size_t>(count)));
    return writeError_ == 0 ? count : 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type byte) {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    const char c = traits_type::to_char_type(byte);
    return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    const auto opened = files::OpenGrowingFile(path);
    descriptor_ = opened.descriptor;
    if (descriptor_ < 0) openError_ = opened.error.message();
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

int OutputFile::Write(std::string_view bytes) {
    if (descriptor_ < 0) return EBADF;
    return WriteAll(descriptor_, bytes);
}

}  // namespace tiltrix::cli
