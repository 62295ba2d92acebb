// The .cfg reader: any bytes as a configuration file. Its lines do not depend on how the
// file arrives, and stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <system_error>

#include "fuzz/fuzz_check.h"
#include "regmodel/config_file_format.h"
#include "regmodel/config_file_reader.h"

using tiltrix::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how the rest is cut.
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    const auto whole = tiltrix::ReadConfigLines(file);

    tiltrix::ConfigLineReader reader;
    for (const auto piece : tiltrix::fuzz::Pieces(file, data[0])) {
        if (!reader.Feed(piece)) break;
    }
    Check(std::move(reader).Finish() == whole, "a file fed in pieces gives the same lines");

    Check(whole.size() <= tiltrix::kConfigLineCount, "at most eleven lines are read");
    for (const auto& line : whole) {
        Check(line.size() <= tiltrix::kConfigLineKeptUnits, "a line keeps only its first units");
    }

    tiltrix::RegisterImage image{};
    try {
        tiltrix::ApplyConfigLines(whole, image);
    } catch (const std::system_error& error) {
        Check(error.code() == std::errc::invalid_argument, "only an empty line is refused");
    }
    return 0;
}
