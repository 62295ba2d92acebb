#pragma once

#include <optional>

namespace tiltrix::levelscope {

// How far the module's Z axis leans from the vertical, in degrees, from the absolute X and Y
// counts: the arcsine of the g across X and Y. Nothing when that exceeds 1 g, where the
// arcsine has no value.
std::optional<double> TiltFromVertical(double absX, double absY);

}  // namespace tiltrix::levelscope
