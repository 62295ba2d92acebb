#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "modulelink/accel_sample.h"

namespace tiltrix::sampling {

// One reading every 8 ms; the chart's time scale counts on it.
inline constexpr std::chrono::milliseconds kSamplePeriodMs{8};
// Chart points per axis: index 0 the oldest, the last the newest.
inline constexpr std::size_t kHistoryLength = 875;
inline constexpr std::size_t kAxisCount = 3;

inline constexpr int kMinGroup = 1;
inline constexpr int kMaxGroup = 13;
inline constexpr int kMinFactor = 2;
inline constexpr int kMaxFactor = 6;
inline constexpr int kStartGroup = 1;
inline constexpr int kStartFactor = 4;

using AxisPoints = std::array<std::int32_t, kAxisCount>;
using AxisHistory = std::array<std::int32_t, kHistoryLength>;

// The running chart's points, X, Y and Z.
struct SampleHistory {
    std::array<AxisHistory, kAxisCount> axes{};

    friend bool operator==(const SampleHistory&, const SampleHistory&) = default;
};

void ClearHistory(SampleHistory& history);
// Every axis moves one place towards the oldest; the new points become the newest.
void ShiftHistory(SampleHistory& history, const AxisPoints& points);

// The readings of the chart point being made.
struct SampleGroup {
    AxisPoints m_Sum{};
    int m_nCount = 0;
};

// Adds one reading. When the group holds `group` readings it becomes a point per axis,
// (sum / group) / factor, both divisions truncating toward zero, and starts afresh.
std::optional<AxisPoints> AddToGroup(SampleGroup& pending, const AccelSample& sample, int group,
                                     int factor);

}  // namespace tiltrix::sampling
