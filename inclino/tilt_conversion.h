#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "inclino/tilt_limits.h"

namespace tiltrix::inclino {

// One axis's tilt against its limits. Nothing where the count has no such value: an angle
// beyond the limit of its direction, a slope steeper than 100 %, or any tilt against a
// limit of 0 or below, which divides into nothing meaningful.
struct AxisTilt {
    std::optional<double> degrees;
    std::optional<double> slopePercent;
};

AxisTilt TiltOfCount(std::int32_t count, AxisLimits limits);

// The texts the window shows, UTF-8.
std::string CountText(std::int32_t count);    // at least three digits: -5 is "-005"
std::string AngleText(const AxisTilt& tilt);  // "30.00 °", or "tilt"
std::string SlopeText(const AxisTilt& tilt);  // "57.7 %", or "--- %"

}  // namespace tiltrix::inclino
