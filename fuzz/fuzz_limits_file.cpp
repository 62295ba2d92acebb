// Inclino's limits file reader: any bytes as the file a user picked. The four limits, or
// the fault, do not depend on how the file arrives, and reading stops where it should.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "inclino/limits_file.h"

using tiltrix::fuzz::Check;
namespace inclino = tiltrix::inclino;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how the rest is cut.
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    const inclino::LimitsFileContent whole = inclino::ReadLimitsContent(file);

    inclino::LimitsLineReader reader;
    bool stopped = false;
    for (const auto piece : tiltrix::fuzz::Pieces(file, data[0])) {
        if (!reader.Feed(piece)) {
            stopped = true;
            break;
        }
    }
    const inclino::LimitsFileContent pieced = std::move(reader).Finish();
    Check(pieced.fault == whole.fault, "a file fed in pieces gives the same fault");
    Check(pieced.limits == whole.limits, "a file fed in pieces gives the same limits");

    // A reader that asks for no more has either its four lines or proof of a foreign file.
    if (stopped) {
        Check(pieced.fault != inclino::LimitsFileFault::TooFewLines,
              "a reader that stops early has seen enough to decide");
    }
    if (whole.fault != inclino::LimitsFileFault::None) {
        Check(whole.limits == inclino::TiltLimits{}, "a refused file gives no limits");
    }

    // What the writer writes, the reader reads back.
    if (whole.fault == inclino::LimitsFileFault::None) {
        const auto written = inclino::LimitsFileBytes(whole.limits);
        const inclino::LimitsFileContent again = inclino::ReadLimitsContent(written);
        Check(again.fault == inclino::LimitsFileFault::None && again.limits == whole.limits,
              "written limits read back the same");
    }
    return 0;
}
