/*
 * Runs the program's handlers for commands and selection changes. Button clicks and menu choices
 * arrive at DispatchCommand, which picks the bound handler or the OK and Cancel defaults and
 * passes it to RunHandler. There exceptions become messages, and a depth count shows whether
 * handlers are nested. Once destroying_ is set, no handler starts.
 */
#include <QAbstractButton>
#include <algorithm>
#include <system_error>

#include "platform/ui/dialog_impl.h"

namespace tiltrix::ui {

void Dialog::Impl::RunHandler(const std::function<void()>& handler) {
    if (destroying_) return;
    struct Depth {
        explicit Depth(int& depth) : depth_(depth) { ++depth_; }
        ~Depth() { --depth_; }
        int& depth_;
    };
    {
        Depth depth(handlerDepth_);
        try {
            // std::system_error must be caught before its base std::exception, or its code's
            // message would never be used.
            handler();
        } catch (const std::system_error& error) {
            // The message box appears while the depth still counts this handler, so device notices
            // arriving in the box's event loop are deferred.
            ShowError(QString::fromStdString(error.code().message()));
        } catch (const std::exception& error) {
            ShowError(QString::fromLocal8Bit(error.what()));
        }
    }
    // If handler A opens a window whose handler B runs, the depth goes 1, 2, 1, 0; only the return
    // to 0 releases the notices.
    if (handlerDepth_ == 0) ReleaseDeferredNotices();
}

void Dialog::Impl::ShowError(const QString& text) {
    owner_.services_.prompts.ShowMessage(&owner_, text, owner_.windowTitle(), MessageButtons::Ok,
                                         MessageIcon::Error);
}

void Dialog::Impl::DispatchCommand(int id) {
    if (destroying_) return;
    // A stack, as commands can nest; Finished removes the entry even when an exception leaves the
    // function.
    runningCommands_.push_back(id);
    struct Finished {
        ~Finished() { commands.pop_back(); }
        std::vector<int>& commands;
    } finished{runningCommands_};
    if (const auto found = commandHandlers.find(id); found != commandHandlers.end()) {
        // A copy: the handler may bind another one to its own id.
        const std::function<void()> handler = found->second;
        RunHandler(handler);
    } else if (id == kIdOk) {
        RunHandler([this] { owner_.OnOK(); });
    } else if (id == kIdCancel) {
        RunHandler([this] { owner_.OnCancel(); });
    }
}

bool Dialog::Impl::IsRunningCommand(int id) const {
    return std::find(runningCommands_.begin(), runningCommands_.end(), id) !=
           runningCommands_.end();
}

void Dialog::Impl::EndDialog(int result) {
    if (modal) {
        // The qualified call bypasses any override of done.
        owner_.QDialog::done(result);
    } else {
        owner_.hide();
    }
}

void Dialog::Impl::DispatchSelectionChange(int id) {
    if (destroying_ || quietChanges_ > 0) return;
    if (const auto found = selectionHandlers.find(id); found != selectionHandlers.end()) {
        const std::function<void()> handler = found->second;
        RunHandler(handler);
    }
}

void Dialog::Impl::TriggerCommand(int id) {
    if (const Control* control = Find(id)) {
        // A click does nothing on a disabled button, and toggles a check box as the user's
        // would.
        if (auto* button = qobject_cast<QAbstractButton*>(control->widget)) {
            button->click();
        } else if (control->widget->isEnabled()) {
            DispatchCommand(id);
        }
        return;
    }
    // Without a control of this id, a disabled menu action blocks the command, but an id with no
    // action at all is still dispatched.
    const std::vector<QAction*> actions = ActionsFor(id);
    if (!actions.empty() && !actions.front()->isEnabled()) return;
    DispatchCommand(id);
}

}  // namespace tiltrix::ui
