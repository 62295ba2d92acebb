#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace tiltrix::cli {

// A stream buffer straight onto a file descriptor, without a buffer of its own: every
// write reaches the descriptor at once, and one that fails keeps its errno, so that a full
// disk is found at the first line and a reader that went away (EPIPE) can be told from it.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {}

    // The errno of the first write that failed, 0 while none has.
    int WriteError() const { return writeError_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type overflow(int_type byte) override;

private:
    int descriptor_;
    int writeError_ = 0;
};

// A file a command writes its output into as it goes, opened as a log file is (never
// waiting on a FIFO), without a buffer in between.
class OutputFile {
public:
    // Creates or empties the file; OpenError() tells why it could not be opened.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    // Why the file could not be opened, in the system's words.
    const std::string& OpenError() const { return openError_; }
    const std::string& path() const { return path_; }
    // Writes all bytes; gives 0, or the errno of the write that failed.
    int Write(std::string_view bytes);

private:
    std::string path_;
    int descriptor_ = -1;
    std::string openError_;
};

// Writes all bytes to the descriptor, again after an interruption or a part written; gives
// 0, or the errno of the write that failed.
int WriteAll(int descriptor, std::string_view bytes);

}  // namespace tiltrix::cli
