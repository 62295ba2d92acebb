#include "tools/tiltrix/record_format.h"

#include <cstdio>
#include <string>

#include "platform/text/decimal_text.h"

namespace tiltrix::cli {

std::string CsvHeader() {
    return "time,x,y,z\n";
}

std::string CsvLine(Clock::Duration sinceStart, const AccelSample& sample) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    char line[96];
    std::snprintf(line, sizeof line, "%lld.%03lld,%d,%d,%d\n",
                  static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000), sample.x, sample.y, sample.z);
    return line;
}

double SamplingRate(const sampling::SamplingCounts& counts) {
    // Each tick ends one period of the run, so the last tick's time is the time sampled.
    const double seconds = std::chrono::duration<double>(counts.lastTick - counts.started).count();
    return seconds > 0 ? static_cast<double>(counts.readings) / seconds : 0.0;
}

std::string RecordSummary(const sampling::SamplingCounts& counts) {
    const double rate = SamplingRate(counts);
    // Only ticks given up count as lost: a late tick still reads the report the module queued.
    return "Readings: " + std::to_string(counts.readings) + "   Rate: " + FixedDecimal(rate, 1) +
           " per second   Lost: " + std::to_string(counts.skippedTicks);
}

}  // namespace tiltrix::cli
