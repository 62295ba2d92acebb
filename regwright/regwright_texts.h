/*
 * Keeps the wording and colours the user sees in one place, apart from the layouts' own labels.
 * The constants are inline, so all source files that include them share one object.
 */
#pragma once

#include <QColor>
#include <QString>

namespace tiltrix::regwright {

inline const QString kNoDeviceText = QStringLiteral("No compatible device found");
inline const QString kDeviceFoundText = QStringLiteral("Compatible device found");
// Shown with the state kNoModule, so it appears in red even though a module was found.
inline const QString kNoAnswerText = QStringLiteral("Device does not answer");
// What other programs are told holds the module while Regwright talks to it.
inline constexpr char kProgramName[] = "regwright";
// The same dashes stand in MainDialogSpec as the first text of both fields.
inline const QString kNoDeviceDash = QStringLiteral("- - - - -");
inline const QString kWritingText = QStringLiteral("Write Register...");
inline const QString kWriteCompleteText = QStringLiteral("Write complete...");
inline const QString kCheckingText = QStringLiteral("Check register...");
inline const QString kCheckFinishedText = QStringLiteral("Check finished...");
inline const QString kReadOrderText = QStringLiteral("RD");
inline const QString kCheckOkText = QStringLiteral("OK");
inline const QString kCheckFaultText = QStringLiteral("Fault");

// Appears when the module's session could not be held, as well as when the test itself did not
// start.
inline const QString kSelftestStartFailedText = QStringLiteral(
    "Could not start 'Self_Test_0'.\nPlease check the plugin of Tiltrix / Pointrix.");
inline const QString kSelftestStartFailedCaption = QStringLiteral("Malfunction");
inline const QString kSelftestPassedText = QStringLiteral("Selftest successfully");
inline const QString kSelftestFailedText = QStringLiteral("Selftest failed");
inline const QString kSelftestCaption = QStringLiteral("Proceed Selftest");

// Pairs of description and pattern separated by bars, with a double bar at the end.
inline const QString kConfigFilter = QStringLiteral("Config (*.cfg) |*.cfg||");
inline const QString kConfigExtension = QStringLiteral(".cfg");
inline const QString kCannotOpenText = QStringLiteral("%1 cannot be opened.");

// Status text colours by state: no module, ready, writing.
inline const QColor kNoModuleColour(160, 0, 0);
inline const QColor kReadyColour(0, 160, 0);
// Stays on during the check as well, since OnStep leaves kWriting only at CheckFinished.
inline const QColor kWritingColour(240, 130, 30);
inline const QColor kVersionColour(160, 160, 160);

}  // namespace tiltrix::regwright
