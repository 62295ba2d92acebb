/*
 * Both calls log what they were asked before looking for an answer, then take the oldest entry
 * from their queue, so answers are used in the order a test queued them.
 */
#include "platform/ui/testing/scripted_prompts.h"

namespace tiltrix::ui {

PromptAnswer ScriptedPrompts::ShowMessage(QWidget* /*parent*/, const QString& text,
                                          const QString& caption, MessageButtons buttons,
                                          MessageIcon icon) {
    messages_.push_back({text, caption, buttons, icon});
    if (answers_.empty()) {
        return buttons == MessageButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    const PromptAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompts::AskFile(QWidget* /*parent*/,
                                                const FileDialogRequest& request) {
    fileRequests_.push_back(request);
    if (files_.empty()) return std::nullopt;
    const QString path = files_.front();
    files_.pop_front();
    // A queued null string cancels this one dialog; an empty string that is not null is returned
    // as a path.
    if (path.isNull()) return std::nullopt;
    return path;
}

void ScriptedPrompts::Clear() {
    answers_.clear();
    files_.clear();
    messages_.clear();
    fileRequests_.clear();
}

}  // namespace tiltrix::ui
