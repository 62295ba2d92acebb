#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace tiltrix::probeview {

inline const QString kCaption = QStringLiteral("Probeview");
inline const QString kNoValueText = QStringLiteral("--");
inline const QString kLargeFontFace = QStringLiteral("Arial");

inline const QString kAxisColumnTitle = QStringLiteral("Axis");
inline const QString kOffsetColumnTitle = QStringLiteral("Offset");
inline const QString kGainColumnTitle = QStringLiteral("Gain");

// By the code in register 0x14; a code past the end has no text.
inline const std::array<QString, 3> kRangeTexts{"+/- 2G", "+/- 4G", "+/- 8G"};
inline const std::array<QString, 7> kBandwidthTexts{"25 Hz",  "50 Hz",  "100 Hz", "190 Hz",
                                                    "375 Hz", "750 Hz", "1500 Hz"};
// Offsets and gains alike.
inline constexpr char kCalibrationValueFormat[] = "0x%.3X";

// The status texts; %1 is the chosen serial number.
inline const QString kModuleNotFoundText = QStringLiteral("Device %1 not found");
inline const QString kModuleNotOpenedText = QStringLiteral("Device %1 cannot be opened");
inline const QString kModuleSilentText = QStringLiteral("Device %1 does not answer");
// What other programs are told holds the module while Probeview reads it.
inline constexpr char kProgramName[] = "probeview";
inline const QColor kStatusColour(160, 0, 0);

}  // namespace tiltrix::probeview
