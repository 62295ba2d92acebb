/*
 * Converts a count into degrees and a slope percentage, then into window texts. TiltOfCount
 * decides which values exist by leaving optionals empty; the text functions only format them or
 * put in a placeholder.
 */
#include "inclino/tilt_conversion.h"

#include <cmath>
#include <cstdio>

#include "platform/text/decimal_text.h"

namespace tiltrix::inclino {
namespace {

constexpr char kCountFormat[] = "%.3d";
constexpr int kAngleDecimals = 2;
constexpr char kDegreeUnit[] = " \u00B0";
constexpr int kSlopeDecimals = 1;
constexpr char kPercentUnit[] = " %";
constexpr char kNoSlopeText[] = "---";
constexpr char kBeyondLimitText[] = "tilt";
constexpr double kSteepestSlopePercent = 100.0;

template <typename... Values>
std::string Formatted(const char* format, Values... values) {
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

AxisTilt TiltOfCount(std::int32_t count, AxisLimits limits) {
    // Zero takes the positive limit, so a negative limit of 0 does not hide a level reading.
    const std::int32_t divisor = count < 0 ? limits.negative : limits.positive;
    if (divisor <= 0) return {};
    const double ratio = static_cast<double>(count) / divisor;
    // Beyond the limit the ratio leaves -1..1 and asin returns NaN, which tan passes on to the
    // slope.
    const double angle = std::asin(ratio);
    const double slope = std::tan(angle) * 100.0;

    AxisTilt tilt;
    // Within the limit of its own direction the ratio lies in -1..1 and the arcsine exists.
    const bool withinLimit = count < 0 ? count >= -divisor : count <= divisor;
    if (withinLimit) tilt.degrees = RadiansToDegrees(angle);
    // A comparison is false for a slope that is not a number, which is then not shown.
    if (slope >= -kSteepestSlopePercent && slope <= kSteepestSlopePercent) {
        tilt.slopePercent = slope;
    }
    return tilt;
}

std::string CountText(std::int32_t count) {
    return Formatted(kCountFormat, count);
}

std::string AngleText(const AxisTilt& tilt) {
    return tilt.degrees ? FixedDecimal(*tilt.degrees, kAngleDecimals) + kDegreeUnit
                        : kBeyondLimitText;
}

std::string SlopeText(const AxisTilt& tilt) {
    const std::string number =
        tilt.slopePercent ? FixedDecimal(*tilt.slopePercent, kSlopeDecimals) : kNoSlopeText;
    return number + kPercentUnit;
}

}  // namespace tiltrix::inclino
