#pragma once

#include <QColor>
#include <QString>

namespace tiltrix::calibration {

inline const QString kCaption = QStringLiteral("Adjustment");
inline const QString kToolName = QStringLiteral("Calibration");
inline const QString kRegistryKey =
    QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen");
inline const QString kGainCaption = QStringLiteral("Manual Gain");
// What other programs are told holds the module while the tool holds it.
inline constexpr char kProgramName[] = "calibration";

inline const QString kNoDeviceText = QStringLiteral("No Device Found");
inline const QString kNoSerialText = QStringLiteral("- - -");
inline const QString kStartAccText = QStringLiteral("-1");
// %1 is the serial number.
inline const QString kSerialFormat = QStringLiteral("SN: %1");

inline const QString kAxisColumnTitle = QStringLiteral("Axis");
inline const QString kOffsetColumnTitle = QStringLiteral("Offset");
inline const QString kOutputColumnTitle = QStringLiteral("Output");
// The offset's ten bits, unsigned.
inline constexpr char kOffsetHexFormat[] = "0x%.3X";
inline constexpr char kOffsetDecimalFormat[] = "%d";
inline constexpr char kAccFormat[] = "%d";
// Shown for an axis when the module did not answer the tick's reads: no number is a reading.
inline const QString kNoReadingText = QStringLiteral("- - -");

// The acceleration column's heading, which says during "Zero" which axis is adjusted.
inline const QString kAccValueLabelText = QStringLiteral("Acc Value");
// %1 the axis letter.
inline const QString kZeroingAxisFormat = QStringLiteral("Zeroing %1");

inline const QString kWarningText = QStringLiteral("You will start 'Auto Adjustment'.");
inline const QString kWarningCaption = QStringLiteral("WARNING");

// Our own messages, where the tool would otherwise fail without a word.
inline const QString kZeroWithoutModuleText = QStringLiteral(
    "No device found. Connect a module, lay it flat with the Z axis up, and "
    "press \"Zero\" again.");
inline const QString kModuleSilentText = QStringLiteral(
    "The device stopped answering, so the adjustment was stopped. Only offsets read back "
    "from the device were stored in its EEPROM.");
// %1 the axis letters, %2 the number of measurements.
inline const QString kNotSettledText = QStringLiteral(
    "Axis %1 did not settle within %2 measurements; it keeps its offset, which was not stored "
    "in the EEPROM. Lay the module flat and still, Z axis up, and press \"Zero\" again.");
// %1 the axis letters, %2 the number of measurements.
inline const QString kRecheckNotSettledText = QStringLiteral(
    "Axis %1 was adjusted and stored in the EEPROM, but did not settle within %2 measurements "
    "when checked again; it keeps the offset stored. Lay the module flat and still, Z axis up, "
    "and press \"Zero\" again.");
// %1 the axis letters.
inline const QString kOffTargetText = QStringLiteral(
    "Axis %1 still reads more than 4 counts off its target after the adjustment; its offset "
    "was stored all the same. Keep the module still and press \"Zero\" again.");
inline const QString kGainSilentText =
    QStringLiteral("The device stopped answering. Gains not yet written were left unchanged.");
// %1 the axis letter, %2 the two digits typed.
inline const QString kGainTooLargeText = QStringLiteral(
    "Gain %1 reads as 0x%2, but a gain lies between 0x00 and 0x3F. Nothing was written.");

inline const QColor kDeviceOkColour(0, 160, 0);
inline const QColor kNoDeviceColour(160, 0, 0);
inline const QColor kInRangeColour(0, 128, 0);
inline const QColor kOutOfRangeColour(128, 0, 0);

}  // namespace tiltrix::calibration
