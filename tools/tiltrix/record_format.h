#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "modulelink/accel_sample.h"
#include "platform/clock.h"
#include "tools/tiltrix/sampling_loop.h"

namespace tiltrix::cli {

// csv: UTF-8, a header line, the time since the start in seconds with milliseconds.
std::string CsvHeader();
std::string CsvLine(Clock::Duration sinceStart, const AccelSample& sample);

// The data logger's log line, "%d;%d;%d;%d\r\n" with the calendar time in whole seconds,
// as UTF-16 little-endian code units without a byte-order mark.
std::string LogLine(std::int32_t calendarSeconds, const AccelSample& sample);
std::int32_t CalendarSeconds(std::chrono::system_clock::time_point time);

// Readings taken, the measured rate and the readings lost, for a person.
std::string RecordSummary(const SamplingResult& result);

}  // namespace tiltrix::cli
