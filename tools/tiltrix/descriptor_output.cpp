/*
 * Sends bytes to a file descriptor without holding any back. The stream buffer and the output file
 * both go through WriteAll, which reduces an error to its number, with 0 for success.
 * DescriptorOutput stays failed after its first error, while OutputFile reports each write by
 * itself.
 */
#include "tools/tiltrix/descriptor_output.h"

#include <cerrno>
#include <cstdint>

#include "platform/files/file_ops.h"
#include "platform/files/growing_file.h"

namespace tiltrix::cli {

int WriteAll(int descriptor, std::string_view bytes) {
    const auto error = files::WriteAllBytes(
        descriptor, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return error ? error.value() : 0;
}

std::streamsize DescriptorOutput::xsputn(const char* bytes, std::streamsize count) {
    if (writeError_ != 0) return 0;
    writeError_ = WriteAll(descriptor_, std::string_view(bytes, static_cast<std::size_t>(count)));
    // A failure counts as nothing written, even if some of the bytes got out.
    return writeError_ == 0 ? count : 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type byte) {
    // An eof argument carries no byte to write; not_eof gives back something other than eof, which
    // means success.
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
    if (descriptor_ >= 0) files::CloseFile(descriptor_);
}

int OutputFile::Write(std::string_view bytes) {
    if (descriptor_ < 0) return EBADF;
    return WriteAll(descriptor_, bytes);
}

}  // namespace tiltrix::cli
