#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tiltrix::ui {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// A file dialog as the tools ask for it. The filter uses the "Text (*.ext) |*.ext||" form:
// pairs of display text and pattern separated by '|', ended by "||".
struct FileDialogRequest {
    bool save = false;
    QString filter;
    QString defaultExtension;  // empty: none is added
    QString initialName;
    bool confirmOverwrite = false;
    bool hideReadOnly = true;
};

// The tools' file dialogs: one filter, no default extension, no initial name, the
// read-only box hidden, and a save asks before it replaces a file.
inline FileDialogRequest ToolFileRequest(bool save, const QString& filter) {
    FileDialogRequest request;
    request.save = save;
    request.filter = filter;
    request.confirmOverwrite = save;
    return request;
}

// The message boxes and file dialogs of the tools. The real one shows Qt's; tests answer.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual PromptAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                                     MessageButtons buttons, MessageIcon icon) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> AskFile(QWidget* parent, const FileDialogRequest& request) = 0;
};

class QtPrompts final : public Prompts {
public:
    PromptAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<QString> AskFile(QWidget* parent, const FileDialogRequest& request) override;
};

// Qt's name filter for a filter in the "Text|pattern||" form.
QString QtNameFilter(const QString& filter);

}  // namespace tiltrix::ui
