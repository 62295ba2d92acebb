#pragma once

#include <QColor>
#include <QString>

namespace tiltrix::inclino {

inline const QString kCaption = QStringLiteral("Inclino");
inline const QString kToolName = QStringLiteral("Inclino");
// What other programs are told holds the module while the tool holds it.
inline constexpr char kProgramName[] = "inclino";
inline const QString kRegistryKey =
    QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen");
inline const QString kReadingFontFace = QStringLiteral("Arial");

inline const QString kNoDeviceText = QStringLiteral("No compatible device found");
inline const QString kNoSerialText = QStringLiteral("- - -");
inline const QString kStartCountText = QStringLiteral("000");
inline const QString kStartAngleText = QStringLiteral("0.0\u00B0");
inline const QString kStartSlopeText = QStringLiteral("0.0 %");
// Shown in place of the counts and angles while the module does not answer: the last
// readings would pass for the module's present position.
inline const QString kNoReadingText = QStringLiteral("---");
inline const QString kNoReadingSlopeText = QStringLiteral("--- %");

inline const QString kLimitsFilter = QStringLiteral("Config (*.ltd) |*.ltd||");
inline const QString kLimitsExtension = QStringLiteral(".ltd");
inline const QString kCannotSaveText = QStringLiteral("%1 cannot be saved:\n%2");
inline const QString kCannotOpenText =
    QStringLiteral("%1 cannot be opened:\n%2\nThe limits stay as they were.");
inline const QString kTooFewLinesText =
    QStringLiteral("%1 holds fewer than four limits.\nThe limits stay as they were.");
inline const QString kNotLimitsFileText =
    QStringLiteral("%1 is not a limits file.\nThe limits stay as they were.");

inline const QColor kDeviceFoundColour(0, 160, 0);
inline const QColor kNoDeviceColour(160, 0, 0);

}  // namespace tiltrix::inclino
