// The Record button, the "Record" menu and the log file.
#include <QFile>
#include <QFileInfo>

#include "analyser/analyser_dlg.h"
#include "analyser/analyser_ids.h"
#include "analyser/analyser_texts.h"

namespace tiltrix::analyser {

std::optional<QString> CAnalyserDlg::AskLogFile() {
    return services().prompts.AskFile(this, ui::ToolFileRequest(true, kLogFileFilter));
}

// A file that cannot be created is said so, with its name and the system's reason; when a
// file was being written before, that it is closed and recording has stopped.
bool CAnalyserDlg::CreateLogFile(const QString& path, bool closedOne) {
    // A file of this name still taking its last lines gets the time Exit would give it.
    const auto error = m_Sampler.CreateLogFile(
        std::filesystem::path(QFile::encodeName(path).toStdString()), kLogFinishLimit);
    ShowRecordingTicks();
    if (!error) return true;
    QString text = kCannotCreateLogText.arg(path, QString::fromStdString(*error));
    if (closedOne) text += QStringLiteral("\n") + kRecordingStoppedText;
    MessageBox(text, kFailureCaption, ui::MessageButtons::Ok, ui::MessageIcon::Error);
    return false;
}

// Each tick stands for what is so: a file created and open, writing started into it.
void CAnalyserDlg::ShowRecordingTicks() {
    const sampling::RecordingFlags flags = m_Sampler.Flags();
    CheckMenuItem(kCreateFileCommand, flags.m_bFileCreated);
    CheckMenuItem(kRecordStartCommand, flags.m_bRecordStarted);
}

void CAnalyserDlg::OnRecord() {
    if (m_strSerial.empty()) {
        MessageBox(kChooseDeviceText, kFailureCaption);
        return;
    }
    const bool closedOne = m_Sampler.LogFileOpen();
    m_Sampler.CloseLogFile();
    ShowRecordingTicks();
    const auto path = AskLogFile();
    if (!path) return;
    if (!CreateLogFile(*path, closedOne)) return;
    CheckMenuItem(kCreateFileCommand, true);
    Enable(kStartButton, false);
    Enable(kRecordButton, false);
    SetText(kLogFileLabel, QFileInfo(*path).fileName());
    sampling::RecordingFlags flags = m_Sampler.Flags();
    flags.m_bFileCreated = true;
    flags.m_bRecordStarted = true;
    m_Sampler.SetFlags(flags);
    CheckMenuItem(kRecordStartCommand, true);
    flags.m_bRecordArmed = true;
    m_Sampler.SetFlags(flags);
    OnStart();
}

void CAnalyserDlg::OnCreateFile() {
    const auto path = AskLogFile();
    if (!path) return;
    // The file held before is closed either way; a failed one is not counted as created.
    if (!CreateLogFile(*path, m_Sampler.LogFileOpen())) return;
    sampling::RecordingFlags flags = m_Sampler.Flags();
    flags.m_bFileCreated = true;
    m_Sampler.SetFlags(flags);
    ShowRecordingTicks();
}

void CAnalyserDlg::OnRecordStart() {
    sampling::RecordingFlags flags = m_Sampler.Flags();
    if (flags.m_bFileCreated) flags.m_bRecordStarted = true;
    flags.m_bRecordArmed = true;
    m_Sampler.SetFlags(flags);
    ShowRecordingTicks();
}

void CAnalyserDlg::OnRecordStop() {
    sampling::RecordingFlags flags = m_Sampler.Flags();
    flags.m_bRecordStarted = false;
    flags.m_bRecordArmed = false;
    m_Sampler.SetFlags(flags);
    ShowRecordingTicks();
}

void CAnalyserDlg::OnCloseFile() {
    m_Sampler.CloseLogFile();
    m_Sampler.SetFlags({});
    ShowRecordingTicks();
}

// The sampler has closed the file and cleared what claimed it; sampling goes on.
void CAnalyserDlg::OnLogWriteFailed(const std::filesystem::path& path, const std::string& reason) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(path.string()));
    const QString why = QString::fromStdString(reason);
    QMetaObject::invokeMethod(
        this,
        [this, file, why] {
            ShowRecordingTicks();
            MessageBox(kLogWriteFailedText.arg(file, why), kFailureCaption, ui::MessageButtons::Ok,
                       ui::MessageIcon::Error);
        },
        Qt::QueuedConnection);
}

void CAnalyserDlg::OnClosedLogWriteFailed(const std::filesystem::path& path,
                                          const std::string& reason) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(path.string()));
    const QString why = QString::fromStdString(reason);
    QMetaObject::invokeMethod(
        this,
        [this, file, why] {
            MessageBox(kClosedLogWriteFailedText.arg(file, why), kFailureCaption,
                       ui::MessageButtons::Ok, ui::MessageIcon::Error);
        },
        Qt::QueuedConnection);
}

// Lines that a stalled disk never takes are lost when the program ends: said, not hidden.
void CAnalyserDlg::SayUnwrittenLogLines() {
    for (const auto& pending : m_Sampler.AwaitClosedLogFiles(kLogFinishLimit)) {
        const QString file = QFile::decodeName(QByteArray::fromStdString(pending.path.string()));
        MessageBox(kLogLinesUnwrittenText.arg(file).arg(pending.lines), kFailureCaption,
                   ui::MessageButtons::Ok, ui::MessageIcon::Error);
    }
}

}  // namespace tiltrix::analyser
