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

// A file that cannot be created is said so, with its name and the system's reason.
bool CAnalyserDlg::CreateLogFile(const QString& path) {
    const auto error =
        m_Sampler.CreateLogFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
    if (!error) return true;
    MessageBox(kCannotCreateLogText.arg(path, QString::fromStdString(*error)), kFailureCaption,
               ui::MessageButtons::Ok, ui::MessageIcon::Error);
    return false;
}

void CAnalyserDlg::OnRecord() {
    if (m_strSerial.empty()) {
        MessageBox(kChooseDeviceText, kFailureCaption);
        return;
    }
    m_Sampler.CloseLogFile();
    const auto path = AskLogFile();
    if (!path) return;
    if (!CreateLogFile(*path)) return;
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
    m_Sampler.CloseLogFile();
    sampling::RecordingFlags flags = m_Sampler.Flags();
    const bool created = CreateLogFile(*path);
    // The file held before is closed either way; a failed one is not counted as created.
    flags.m_bFileCreated = created;
    m_Sampler.SetFlags(flags);
    CheckMenuItem(kCreateFileCommand, created);
}

void CAnalyserDlg::OnRecordStart() {
    sampling::RecordingFlags flags = m_Sampler.Flags();
    if (flags.m_bFileCreated) {
        flags.m_bRecordStarted = true;
        CheckMenuItem(kRecordStartCommand, true);
    }
    flags.m_bRecordArmed = true;
    m_Sampler.SetFlags(flags);
}

void CAnalyserDlg::OnRecordStop() {
    sampling::RecordingFlags flags = m_Sampler.Flags();
    flags.m_bRecordStarted = false;
    flags.m_bRecordArmed = false;
    m_Sampler.SetFlags(flags);
    CheckMenuItem(kRecordStartCommand, false);
}

void CAnalyserDlg::OnCloseFile() {
    m_Sampler.CloseLogFile();
    CheckMenuItem(kCreateFileCommand, false);
    CheckMenuItem(kRecordStartCommand, false);
    m_Sampler.SetFlags({});
}

// The sampler has closed the file and stopped writing; sampling goes on.
void CAnalyserDlg::OnLogWriteFailed(const std::filesystem::path& path, const std::string& reason) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(path.string()));
    const QString why = QString::fromStdString(reason);
    QMetaObject::invokeMethod(
        this,
        [this, file, why] {
            CheckMenuItem(kRecordStartCommand, false);
            MessageBox(kLogWriteFailedText.arg(file, why), kFailureCaption, ui::MessageButtons::Ok,
                       ui::MessageIcon::Error);
        },
        Qt::QueuedConnection);
}

}  // namespace tiltrix::analyser
