#pragma once

#include <chrono>

namespace tiltrix::inclino {

// Dialog and menu resources.
inline constexpr int kMainDialogId = 102;
inline constexpr int kMainMenuId = 129;
inline constexpr int kLimitsDialogId = 130;

// Controls of the main window.
inline constexpr int kXCountText = 1003;
inline constexpr int kYCountText = 1004;
inline constexpr int kZCountText = 1005;
inline constexpr int kXAngleText = 1006;
inline constexpr int kXSlopeText = 1008;
inline constexpr int kYAngleText = 1009;
inline constexpr int kYSlopeText = 1010;
inline constexpr int kZLabel = 1014;
inline constexpr int kYLabel = 1018;
inline constexpr int kXLabel = 1019;
inline constexpr int kDeviceText = 1020;
inline constexpr int kSerialText = 1021;
inline constexpr int kOrientationPicture = 1022;

// Menu commands.
inline constexpr int kExitCommand = 32772;
inline constexpr int kLimitsCommand = 32776;
inline constexpr int kSaveConfigCommand = 32778;
inline constexpr int kLoadConfigCommand = 32779;

// Controls of the Limits window.
inline constexpr int kMinXEdit = 1009;
inline constexpr int kMinYEdit = 1010;
inline constexpr int kMaxXEdit = 1011;
inline constexpr int kMaxYEdit = 1012;
inline constexpr int kSetButton = 1013;

inline constexpr int kTiltTimerId = 101;
inline constexpr std::chrono::milliseconds kTiltPeriod{50};
// A module that let a tick's answer time run out is asked again after this long rather than
// at every tick: each of its ticks would hold the window for the whole answer time.
inline constexpr std::chrono::milliseconds kSilentModuleRetry{1000};

// The large type of the letters, counts and angles.
inline constexpr int kReadingFontCellHeight = 22;
// The fixed logo picture, in pixels, and the id its control is known by.
inline constexpr int kLogoWidth = 100;
inline constexpr int kLogoHeight = 46;
inline constexpr int kLogoPicture = 131;

}  // namespace tiltrix::inclino
