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
// A file already closed, still taking its last lines.
inline const QString kClosedLogWriteFailedText = QStringLiteral(
    "Writing the last lines to the log file %1 failed: %2.\nThe lines written "
    "before are kept.");
// At Exit, %1 the file and %2 how many lines the disk has not taken.
inline const QString kLogLinesUnwrittenText =
    QStringLiteral("The log file %1 does not take its last %2 lines: they are lost.");

}  // namespace tiltrix::analyser
