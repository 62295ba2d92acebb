#pragma once

namespace tiltrix::analyser {

// Dialog and menu resources.
inline constexpr int kMainDialogId = 102;
inline constexpr int kMainMenuId = 130;

// Controls of the bottom row.
inline constexpr int kStartButton = 1000;
inline constexpr int kRecordButton = 1002;
inline constexpr int kStopButton = 1003;
inline constexpr int kTimerSpin = 1022;
inline constexpr int kFactorSpin = 1023;
inline constexpr int kDeviceCombo = 1024;
inline constexpr int kTimerEdit = 1025;
inline constexpr int kFactorEdit = 1026;
inline constexpr int kDeviceLabel = 1027;
inline constexpr int kLogFileLabel = 1032;
// The picture right of the row, which shows bitmap 136.
inline constexpr int kLogoPicture = 136;

// Menu commands.
inline constexpr int kExitCommand = 32773;
inline constexpr int kCreateFileCommand = 32782;
inline constexpr int kRecordStartCommand = 32803;
inline constexpr int kRecordStopCommand = 32804;
inline constexpr int kCloseFileCommand = 32831;

}  // namespace tiltrix::analyser
