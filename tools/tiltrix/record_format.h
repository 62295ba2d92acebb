#pragma once

#include <string>

#include "modulelink/accel_sample.h"
#include "platform/clock.h"
#include "sampling/sampler.h"

namespace tiltrix::cli {

// csv: UTF-8, a header line, the time since the first reading in seconds with milliseconds.
std::string CsvHeader();
std::string CsvLine(Clock::Duration sinceStart, const AccelSample& sample);

// Readings taken, the measured rate and the readings lost, for a person.
std::string RecordSummary(const sampling::SamplingCounts& counts);

}  // namespace tiltrix::cli
