// Save and Open of configuration files.
#include <QFileInfo>
#include <system_error>

#include "platform/ui/prompts.h"
#include "regmodel/config_file_reader.h"
#include "regmodel/config_file_writer.h"
#include "regwright/regwright_dlg.h"
#include "regwright/regwright_texts.h"

namespace tiltrix::regwright {
namespace {

ui::FileDialogRequest ConfigFileRequest(bool save) {
    ui::FileDialogRequest request;
    request.save = save;
    request.filter = kConfigFilter;
    request.confirmOverwrite = save;
    request.hideReadOnly = true;
    return request;
}

}  // namespace

void CRegwrightDlg::OnSave() {
    const auto chosen = services().prompts.AskFile(this, ConfigFileRequest(true));
    if (!chosen) return;
    // The extension is always appended, so the file written is not the one the dialog
    // confirmed: ask again when that one exists.
    const QString fileName = *chosen + kConfigExtension;
    // Composing first: an empty field or a module that does not answer stops the save
    // before any file is touched.
    if (!ComposeWriteImage()) return;
    if (QFileInfo::exists(fileName) &&
        MessageBox(kOverwriteQuestion.arg(fileName), windowTitle(), ui::MessageButtons::YesNo,
                   ui::MessageIcon::Warning) != ui::PromptAnswer::Yes) {
        return;
    }
    try {
        SaveConfigFile(fileName.toStdString(), m_WriteImage);
    } catch (const std::system_error& error) {
        MessageBox(QString::fromLocal8Bit(error.what()), windowTitle(), ui::MessageButtons::Ok,
                   ui::MessageIcon::Error);
    }
}

void CRegwrightDlg::OnOpen() {
    const auto chosen = services().prompts.AskFile(this, ConfigFileRequest(false));
    if (!chosen) return;
    const auto lines = ReadConfigFileLines(chosen->toStdString());
    if (!lines) {
        MessageBox(kCannotOpenText.arg(*chosen), windowTitle(), ui::MessageButtons::Ok,
                   ui::MessageIcon::Error);
        return;
    }
    // An empty line throws here: the lines before it stay in the read image, the settings
    // are left as they were.
    ApplyConfigLines(*lines, m_ReadImage);
    ShowReadImage();
    UpdateData(false);
}

}  // namespace tiltrix::regwright
