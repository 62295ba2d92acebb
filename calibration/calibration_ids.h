#pragma once

#include <chrono>

namespace tiltrix::calibration {

// Dialog and menu resources.
inline constexpr int kMainDialogId = 9;
inline constexpr int kGainDialogId = 103;
inline constexpr int kMainMenuId = 129;

// Controls of the main window.
inline constexpr int kZeroButton = 1001;
inline constexpr int kFamilyText = 1010;
inline constexpr int kOffsetList = 1011;
inline constexpr int kAccXText = 1029;
inline constexpr int kAccYText = 1030;
inline constexpr int kAccZText = 1031;
inline constexpr int kSerialText = 1032;
inline constexpr int kAxisXLabel = 1033;
inline constexpr int kAxisYLabel = 1034;
inline constexpr int kAxisZLabel = 1035;
inline constexpr int kAccValueLabel = 1036;

// The offset list's columns, widths in pixels.
inline constexpr int kAxisColumn = 0;
inline constexpr int kOffsetColumn = 1;
inline constexpr int kOutputColumn = 2;
inline constexpr int kAxisColumnWidth = 60;
inline constexpr int kOffsetColumnWidth = 100;
inline constexpr int kOutputColumnWidth = 50;

// Menu commands.
inline constexpr int kExitCommand = 32772;
inline constexpr int kManualGainCommand = 32774;

// Controls of the gain dialog.
inline constexpr int kGainXEdit = 1025;
inline constexpr int kGainYEdit = 1026;
inline constexpr int kGainZEdit = 1027;
inline constexpr int kSetGainImageButton = 1028;
inline constexpr int kSetGainEepromButton = 1029;

inline constexpr int kAccTimerId = 1;
inline constexpr std::chrono::milliseconds kAccPeriod{50};

// Acceleration counts drawn green: X and Y near 0, Z anywhere up to about 1 g either way.
inline constexpr int kLevelAxisBound = 4;
inline constexpr int kVerticalAxisBound = 264;

}  // namespace tiltrix::calibration
