#pragma once

#include <QString>

namespace tiltrix::levelscope {

inline const QString kCaption = QStringLiteral("Levelscope");
inline const QString kToolName = QStringLiteral("Levelscope");
inline const QString kRegistryKey =
    QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen");
inline const QString kReadingFontFace = QStringLiteral("Arial");

inline const QString kStartCountText = QStringLiteral("0");
inline const QString kStartAngleText = QStringLiteral("0.00 \u00B0");
// Two decimals, a blank and the degree sign.
inline constexpr char kAngleFormat[] = "%.2f \u00B0";
inline constexpr char kCountFormat[] = "%d";
// Shown when the reading has more than 1 g across X and Y, which has no tilt angle.
inline const QString kNoAngleText = QStringLiteral("- - -");
// Shown in all three places while the chosen module gives no reading (pulled or silent).
inline const QString kNoReadingText = kNoAngleText;

}  // namespace tiltrix::levelscope
