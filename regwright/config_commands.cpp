// Save and Open of configuration files.
#include <system_error>

#include "platform/ui/prompts.h"
#include "platform/ui/save_file_name.h"
#include "regmodel/config_file_reader.h"
#include "regmodel/config_file_writer.h"
#include "regwright/regwright_dlg.h"
#include "regwright/regwright_texts.h"

namespace tiltrix::regwright {

void CRegwrightDlg::OnSave() {
    const auto chosen = services().prompts.AskFile(this, ui::ToolFileRequest(true, kConfigFilter));
    if (!chosen) return;
    // Composing first: an empty field, or a module that does not answer or is in use, stops
    // the save before any file is touched.
    {
        const auto session = TakeModule();
        if (!session || !ComposeWriteImage()) return;
    }
    const auto fileName = ui::ConfirmedSaveFileName(*this, *chosen, kConfigExtension);
    if (!fileName) return;
    try {
        SaveConfigFile(fileName->toStdString(), m_WriteImage);
    } catch (const std::system_error& error) {
        MessageBox(QString::fromLocal8Bit(error.what()), windowTitle(), ui::MessageButtons::Ok,
                   ui::MessageIcon::Error);
    }
}

void CRegwrightDlg::OnOpen() {
    const auto chosen = services().prompts.AskFile(this, ui::ToolFileRequest(false, kConfigFilter));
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
