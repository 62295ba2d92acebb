#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/prompts.h"

namespace tiltrix::ui {

// Prompts for tests: records every message box and file dialog, and answers from queues.
// A message box with no queued answer gets Ok (Yes for yes/no); a file dialog with no
// queued answer is cancelled.
class ScriptedPrompts final : public Prompts {
public:
    struct Message {
        QString text;
        QString caption;
        MessageButtons buttons;
        MessageIcon icon;
    };

    PromptAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<QString> AskFile(QWidget* parent, const FileDialogRequest& request) override;

    void QueueAnswer(PromptAnswer answer) { answers_.push_back(answer); }
    // Nothing queues a cancelled dialog.
    void QueueFile(const std::optional<QString>& path) {
        files_.push_back(path.value_or(QString()));
    }

    const std::vector<Message>& messages() const { return messages_; }
    const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }
    void Clear();

private:
    std::deque<PromptAnswer> answers_;
    std::deque<QString> files_;  // a null string stands for a cancelled dialog
    std::vector<Message> messages_;
    std::vector<FileDialogRequest> fileRequests_;
};

}  // namespace tiltrix::ui
