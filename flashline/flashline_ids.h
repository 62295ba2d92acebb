/*
 * Gives the window code, the dialog tables and the tests one shared set of identifiers, timings,
 * texts and colours. The tables place controls under these ids, and the dialog reaches the same
 * controls through them to set texts, progress and log lines. Texts with numbered places are
 * completed by the code that shows them.
 */
#pragma once

#include <QColor>
#include <QString>
#include <chrono>

#include "regmodel/register_image.h"

namespace tiltrix::flashline {

inline constexpr int kMainDialogId = 102;
inline constexpr int kAboutDialogId = 100;
inline constexpr int kAboutIconPicture = 128;

// Controls of the main window.
inline constexpr int kProgressBar = 1000;
inline constexpr int kStatusText = 1001;
inline constexpr int kDeviceText = 1002;
inline constexpr int kSerialText = 1003;
inline constexpr int kCountText = 1004;
inline constexpr int kWorkText = 1005;
inline constexpr int kProjectText = 1006;
inline constexpr int kLogList = 1007;
inline constexpr int kStartStopButton = 1008;

// Menu and window-menu commands.
inline constexpr int kLoadProjectCommand = 32771;
inline constexpr int kExitCommand = 32772;
inline constexpr int kAboutCommand = 0x0010;

inline constexpr int kWatchTimerId = 1;
inline constexpr std::chrono::milliseconds kWatchPeriod{1000};

// A project holds the configuration registers, in file order.
inline constexpr std::size_t kProjectSize = kConfigRegisterCount;
// Progress positions count from zero, so the eleven registers of a project end at 10.
inline constexpr int kProgressLast = static_cast<int>(kProjectSize) - 1;

inline const QString kNoDeviceText = QStringLiteral("No compatible device found");
inline const QString kDeviceFoundText = QStringLiteral("Compatible device found");
inline const QString kNoAnswerText = QStringLiteral("Device does not answer");
// What other programs are told holds the module while Flashline talks to it.
inline constexpr char kProgramName[] = "flashline";
// Fills the project field until a first project loads, and the device field when the window starts
// without a module.
inline const QString kNoDeviceDash = QStringLiteral("- - - - -");
inline const QString kWaitingForProjectText = QStringLiteral("Watiting for load project...");
inline const QString kWaitingForDeviceText = QStringLiteral("Watiting for next device...");
inline const QString kProgrammingText = QStringLiteral("Programming in progress...");
inline const QString kCheckingText = QStringLiteral("Check Register...");
inline const QString kStartText = QStringLiteral("Start");
inline const QString kStopText = QStringLiteral("Stop");
// Both places are filled in one call, serial first; a serial that cannot be read leaves its place
// empty.
inline const QString kLogLineFormat = QStringLiteral("SN: %1   C: %2");
inline const QString kCheckOkText = QStringLiteral("Ok");
inline const QString kCheckFailText = QStringLiteral("Fail");
inline const QString kAboutMenuText = QStringLiteral("&Info über Flashline...");
inline const QString kAboutPurposeText = QStringLiteral("Programs module after module.");

inline const QString kProjectFilter = QStringLiteral("Config (*.cfg) |*.cfg||");
inline const QString kCannotOpenProjectText =
    QStringLiteral("The project file %1 cannot be opened.\nThe previous project stays loaded.");
// The 11 is written out here, so it has to agree with kProjectSize.
inline const QString kShortProjectText = QStringLiteral(
    "The project file %1 holds %2 of the 11 register values.\nThe previous project stays "
    "loaded.");
// The places are matched by number, not by position, so callers pass the file name first and the
// line number second.
inline const QString kEmptyLineProjectText =
    QStringLiteral("Line %2 of the project file %1 is empty.\nThe previous project stays loaded.");

inline const QColor kDeviceOkColour(0, 128, 0);
// Marks a missing module, an unanswered exchange and a module in use alike.
inline const QColor kNoDeviceColour(128, 0, 0);

}  // namespace tiltrix::flashline
