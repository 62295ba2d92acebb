#include "platform/ui/save_file_name.h"

#include <QFileInfo>

#include "platform/ui/dialog.h"

namespace tiltrix::ui {
namespace {

const QString kReplaceQuestion = QStringLiteral("%1 already exists.\nDo you want to replace it?");

}  // namespace

std::optional<QString> ConfirmedSaveFileName(Dialog& dialog, const QString& chosen,
                                             const QString& extension) {
    const QString fileName = chosen + extension;
    if (QFileInfo::exists(fileName) &&
        dialog.MessageBox(kReplaceQuestion.arg(fileName), dialog.windowTitle(),
                          MessageButtons::YesNo, MessageIcon::Warning) != PromptAnswer::Yes) {
        return std::nullopt;
    }
    return fileName;
}

}  // namespace tiltrix::ui
