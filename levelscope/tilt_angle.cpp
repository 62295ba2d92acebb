/*
 * Scales absolute X and Y counts to g and turns their combined length into degrees.
 */
#include "levelscope/tilt_angle.h"

#include <cmath>

#include "modulelink/accel_sample.h"

namespace tiltrix::levelscope {

std::optional<double> TiltFromVertical(double absX, double absY) {
    const double a = absX / kCountsPerG;
    const double b = absY / kCountsPerG;
    const double r = std::sqrt(a * a + b * b);
    // The negated test also rejects NaN; exactly 1 g passes and shows as 90.00.
    if (!(r <= 1.0)) return std::nullopt;
    return RadiansToDegrees(std::asin(r));
}

}  // namespace tiltrix::levelscope
