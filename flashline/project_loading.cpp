// Loading a configuration file as the project.
#include <QFileInfo>
#include <algorithm>

#include "flashline/flashline_dlg.h"
#include "regmodel/config_file_format.h"
#include "regmodel/config_file_reader.h"
#include "regmodel/register_image.h"

namespace tiltrix::flashline {
namespace {

ui::FileDialogRequest ProjectFileRequest() {
    ui::FileDialogRequest request;
    request.save = false;
    request.filter = kProjectFilter;
    request.hideReadOnly = true;
    return request;
}

}  // namespace

// The project is read whole into a scratch image and taken only when every one of its
// eleven values is there: a project that failed to load must never be half in force, since
// the next run would program that mix while the window names the old project.
void CFlashlineDlg::OnLoadProject() {
    const auto chosen = services().prompts.AskFile(this, ProjectFileRequest());
    if (!chosen) return;
    const QString name = QFileInfo(*chosen).fileName();
    const auto lines = ReadConfigFileLines(chosen->toStdString());
    if (!lines) {
        MessageBox(kCannotOpenProjectText.arg(*chosen), windowTitle(), ui::MessageButtons::Ok,
                   ui::MessageIcon::Error);
        return;
    }
    const auto empty = std::find_if(lines->begin(), lines->end(),
                                    [](const std::u16string& line) { return line.empty(); });
    if (empty != lines->end()) {
        const auto lineNumber = empty - lines->begin() + 1;
        MessageBox(kEmptyLineProjectText.arg(name, QString::number(lineNumber)), windowTitle(),
                   ui::MessageButtons::Ok, ui::MessageIcon::Error);
        return;
    }
    if (lines->size() < kProjectSize) {
        MessageBox(kShortProjectText.arg(name, QString::number(lines->size())), windowTitle(),
                   ui::MessageButtons::Ok, ui::MessageIcon::Error);
        return;
    }
    RegisterImage scratch{};
    ApplyConfigLines(*lines, scratch);
    std::copy_n(scratch.begin() + kFirstConfigIndex, kProjectSize, m_ProjectValues.begin());
    SetText(kProjectText, name);
    m_bProjectLoaded = 1;
    UpdateData(false);
}

}  // namespace tiltrix::flashline
