#pragma once

#include <chrono>

namespace tiltrix::levelscope {

// Dialog resources.
inline constexpr int kMainDialogId = 102;

// Controls of the main window.
inline constexpr int kDeviceCombo = 1000;
inline constexpr int kAbsXText = 1001;
inline constexpr int kAbsYText = 1002;
inline constexpr int kAngleText = 1005;

inline constexpr int kTiltTimerId = 101;
inline constexpr std::chrono::milliseconds kTiltPeriodMs{100};

// The large type of the three readings.
inline constexpr int kReadingFontCellHeight = 28;

}  // namespace tiltrix::levelscope
