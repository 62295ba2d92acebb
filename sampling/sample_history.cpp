/*
 * Sums readings into chart points and keeps each axis as a fixed-length row that shifts by one per
 * point.
 */
#include "sampling/sample_history.h"

#include <algorithm>

namespace tiltrix::sampling {

void ClearHistory(SampleHistory& history) {
    for (auto& axis : history.axes) axis.fill(0);
}

void ShiftHistory(SampleHistory& history, const AxisPoints& points) {
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        auto& values = history.axes[axis];
        // Copying forwards over the overlap is valid because the destination starts before the
        // source.
        std::copy(values.begin() + 1, values.end(), values.begin());
        values.back() = points[axis];
    }
}

std::optional<AxisPoints> AddToGroup(SampleGroup& pending, const AccelSample& sample, int group,
                                     int factor) {
    pending.m_Sum[0] += sample.x;
    pending.m_Sum[1] += sample.y;
    pending.m_Sum[2] += sample.z;
    pending.m_nCount += 1;
    if (pending.m_nCount < group) return std::nullopt;
    AxisPoints points{};
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        // With a sum of -7, group 2 and factor 2, this gives -3 and then -1.
        points[axis] = pending.m_Sum[axis] / group / factor;
    }
    pending = SampleGroup{};
    return points;
}

}  // namespace tiltrix::sampling
