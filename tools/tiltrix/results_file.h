#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/clock.h"

namespace tiltrix::cli {

// A station's results file: one JSON line per programmed module, appended across runs and
// by every tiltrix that names it. A line is there whole or not at all: an append that fails
// (a full disk, a file-size limit) is cut back off, and an unfinished line that an earlier
// run left at the end (cut off by a crash or a full disk) is cut off before the next line
// goes on, so that every line of the file reads as JSON.
class ResultsFile {
public:
    ResultsFile() = default;
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Opens the file for appending, creating it (and making its name as lasting as its
    // lines) when it is new; why not, in the system's words, when it cannot be.
    std::optional<std::string> Open(const std::string& path);
    bool IsOpen() const { return descriptor_ >= 0; }
    const std::string& path() const { return path_; }

    // Appends the line (newline included) and has it on the disk before it returns; why
    // not, in the system's words, when it could not. Other tiltrix processes appending to
    // the file are waited for on `clock`, a while at most. `note` hears of an unfinished line
    // cut off first.
    std::optional<std::string> Append(std::string_view line, Clock& clock,
                                      const std::function<void(const std::string&)>& note);

private:
    void Close();
    // Cuts off an unfinished last line; false when the file cannot be read or cut.
    bool CutUnfinishedLine(std::uint64_t& size, const std::function<void(const std::string&)>& note,
                           std::error_code& error);

    std::string path_;
    // Appends; and reads the end.
    int descriptor_ = -1;
    int reader_ = -1;
};

}  // namespace tiltrix::cli
