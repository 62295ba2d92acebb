#include <QFileDialog>
#include <QMessageBox>

#include "platform/ui/prompts.h"
#include "platform/ui/save_file_name.h"

namespace tiltrix::ui {
namespace {

QMessageBox::StandardButtons ButtonsFor(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconFor(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

PromptAnswer AnswerFor(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        default:
            return PromptAnswer::Cancel;
    }
}

}  // namespace

PromptAnswer QtPrompts::ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                                    MessageButtons buttons, MessageIcon icon) {
    QMessageBox box(IconFor(icon), caption, text, ButtonsFor(buttons), parent);
    // Messages carry names that others chose (a holder's process name, a module's serial, a
    // file name): they are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    return AnswerFor(box.exec());
}

std::optional<QString> QtPrompts::AskFile(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog takes any name too: the tool says itself when a file cannot be opened.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtNameFilter(request.filter));
    // Qt's own question overlooks a link that points nowhere, which a save replaces all the
    // same; so the question is asked here, about every name that is taken.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.defaultExtension.isEmpty()) dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.initialName.isEmpty()) dialog.selectFile(request.initialName);
    // hideReadOnly has nothing to hide here: Qt's file dialog has no read-only box.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return std::nullopt;
        const bool ask = request.save && request.confirmOverwrite && NameIsTaken(chosen.first());
        // As with Qt's own question, No goes back to the dialog.
        if (!ask || ShowMessage(&dialog, ReplaceQuestion(chosen.first()), dialog.windowTitle(),
                                MessageButtons::YesNo, MessageIcon::Warning) == PromptAnswer::Yes) {
            return chosen.first();
        }
        dialog.selectFile(chosen.first());
    }
}

}  // namespace tiltrix::ui
