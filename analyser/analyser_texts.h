#pragma once

#include <QString>

namespace tiltrix::analyser {

inline const QString kCaption = QStringLiteral("Analyser");
inline const QString kToolName = QStringLiteral("Analyser");
inline const QString kRegistryKey =
    QStringLiteral("Vom lokalen Anwendungs-Assistenten generierte Anwendungen");

inline const QString kNoLogFileText = QStringLiteral("No logfile present");
inline const QString kChooseDeviceText = QStringLiteral("Please choose a device.");
inline const QString kFailureCaption = QStringLiteral("Failure");
inline const QString kLogFileFilter = QStringLiteral("Config (*.csv) |*.csv||");
inline constexpr char kNumberFormat[] = "%d";

// Our own texts, for what the tool once did not check. %1 the module's serial.
inline const QString kNoReadingsCaption = QStringLiteral("Analyser - %1 delivers no readings");
// %1 the file, %2 the system's reason.
inline const QString kCannotCreateLogText =
    QStringLiteral("The log file %1 cannot be created: %2.");
// After kCannotCreateLogText when the command closed the file written before.
inline const QString kRecordingStoppedText =
    QStringLiteral("Recording has stopped; the log file written before is closed.");
inline const QString kLogWriteFailedText = QStringLiteral(
    "Writing to the log file %1 failed: %2.\nRecording has stopped; the lines written before "
    "are kept.");

}  // namespace tiltrix::analyser
