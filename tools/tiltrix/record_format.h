#pragma once

#include <string>

#include "modulelink/accel_sample.h"
#include "platform/clock.h"
#include "sampling/sampler.h"

namespace tiltrix::cli {

// csv: UTF-8, a header line, then each reading with its time in seconds with milliseconds:
// since the first reading, or (--time unix) since 1970-01-01 00:00:00 UTC.
std::string CsvHeader();
std::string CsvLine(Clock::Duration sinceStart, const AccelSample& sample);

// Readings per second over the time sampled; 0 for a run without time.
double SamplingRate(const sampling::SamplingCounts& counts);

// Readings taken, the measured rate and the readings lost, for a person.
std::string RecordSummary(const sampling::SamplingCounts& counts);

}  // namespace tiltrix::cli
