#pragma once

#include <cstdint>

#include "modulelink/accel_sample.h"

namespace tiltrix::inclino {

// The count each axis shows when it points straight down one of its directions: the
// divisor of the tilt in that direction. Every run starts at one g.
struct TiltLimits {
    std::int32_t minX = kCountsPerG;
    std::int32_t maxX = kCountsPerG;
    std::int32_t minY = kCountsPerG;
    std::int32_t maxY = kCountsPerG;

    friend bool operator==(const TiltLimits&, const TiltLimits&) = default;
};

// The two limits of one axis: the divisor for negative counts and the one for the others.
struct AxisLimits {
    std::int32_t negative = kCountsPerG;
    std::int32_t positive = kCountsPerG;
};

inline AxisLimits XLimits(const TiltLimits& limits) {
    return {limits.minX, limits.maxX};
}
inline AxisLimits YLimits(const TiltLimits& limits) {
    return {limits.minY, limits.maxY};
}

}  // namespace tiltrix::inclino
