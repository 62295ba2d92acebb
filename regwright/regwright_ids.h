/*
 * Gives the numbers by which the window layouts, the menu and the handlers name the same control,
 * command or timer. Several are used by arithmetic rather than by name, so radio groups, lamps and
 * axis controls must keep consecutive numbers.
 */
#pragma once

#include <chrono>
#include <cstdint>

#include "regmodel/status_register.h"

namespace tiltrix::regwright {

// Dialog, menu, picture and icon resources.
inline constexpr int kMainDialogId = 102;
inline constexpr int kAxisDialogId = 105;
inline constexpr int kMainMenuId = 130;
inline constexpr int kLogoPictureId = 129;

// Controls of the main window.
inline constexpr int kWriteButton = 1000;
inline constexpr int kReadButton = 1003;
inline constexpr int kEnableLgCheck = 1028;
inline constexpr int kEnableHgCheck = 1029;
inline constexpr int kEnableAdvIntCheck = 1030;
// A radio group takes its first id and the ones after it: four buttons give 1034 to 1037 here, and
// the next group starts at 1038.
inline constexpr int kCounterLgFirstRadio = 1034;
inline constexpr int kCounterHgFirstRadio = 1038;
inline constexpr int kLgThresEdit = 1049;
inline constexpr int kLgDurEdit = 1050;
inline constexpr int kHgDurEdit = 1051;
inline constexpr int kHgThresEdit = 1052;
inline constexpr int kAnyMotionThresEdit = 1053;
inline constexpr int kByte12Edit = 1054;
inline constexpr int kByte13Edit = 1055;
inline constexpr int kLgHystList = 1056;
inline constexpr int kHgHystList = 1058;
inline constexpr int kRegisterList = 1059;
inline constexpr int kStatusText = 1064;
inline constexpr int kDeviceText = 1065;
inline constexpr int kSerialText = 1067;
inline constexpr int kVersionText = 1074;
inline constexpr int kIntModeFirstRadio = 1075;
// Lamp j has the id kFirstLamp + j, so the six lamps of the layout take 1083 to 1088.
inline constexpr int kFirstLamp = 1083;
inline constexpr int kAnyMotionDurList = 1095;
inline constexpr int kBandwidthList = 1096;
inline constexpr int kRangeList = 1097;
inline constexpr int kTargetList = 1098;

// Menu commands.
inline constexpr int kOpenCommand = 32771;
inline constexpr int kSaveCommand = 32773;
inline constexpr int kExitCommand = 32774;
inline constexpr int kSoftResetCommand = 32778;
inline constexpr int kSelftestCommand = 32783;
inline constexpr int kAxisValuesCommand = 32786;

// Controls of the axis values window.
inline constexpr int kAxisXLabel = 1089;
// OnAxisValues sets the font by counting from kAxisXLabel to kAxisZValue, so these six ids must
// stay without a gap.
inline constexpr int kAxisYLabel = 1090;
inline constexpr int kAxisZLabel = 1091;
inline constexpr int kAxisXValue = 1092;
inline constexpr int kAxisYValue = 1093;
inline constexpr int kAxisZValue = 1094;

inline constexpr int kAxisTimerId = 1;
// At 50 ms the timer asks for up to 20 samples a second.
inline constexpr std::chrono::milliseconds kAxisPeriod{50};

// One lamp for each bit of the status register, from control kFirstLamp on.
inline constexpr std::size_t kLampCount = kStatusBitCount;

}  // namespace tiltrix::regwright
