#include "tools/tiltrix/record_format.h"

#include <cstdio>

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

std::string LogLine(std::int32_t calendarSeconds, const AccelSample& sample) {
    char line[96];
    std::snprintf(line, sizeof line, "%d;%d;%d;%d\r\n", calendarSeconds, sample.x, sample.y,
                  sample.z);
    std::string utf16;
    for (const char* c = line; *c != '\0'; ++c) {
        utf16 += *c;
        utf16 += '\0';
    }
    return utf16;
}

std::int32_t CalendarSeconds(std::chrono::system_clock::time_point time) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    // A signed 32-bit number, as the log has always held it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

std::string RecordSummary(const SamplingResult& result) {
    const double seconds = std::chrono::duration<double>(result.elapsed).count();
    const double rate = seconds > 0 ? static_cast<double>(result.taken) / seconds : 0.0;
    char summary[160];
    std::snprintf(summary, sizeof summary, "Readings: %zu   Rate: %.1f per second   Lost: %zu",
                  result.taken, rate, result.lost);
    return summary;
}

}  // namespace tiltrix::cli
