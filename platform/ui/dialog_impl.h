#pragma once

#include <QAction>
#include <QButtonGroup>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/device_change_relay.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_metrics.h"

class QMenuBar;

namespace tiltrix::ui {

// What a Dialog keeps behind its table: the widgets by id, the handlers, the menu's
// actions, and the state that keeps handlers from running inside one another.
class Dialog::Impl {
public:
    struct Control {
        QWidget* widget;
    };

    explicit Impl(Dialog& owner) : owner_(owner) {}

    void Build();
    // Places the menu bar and the client area and fixes the window to their size.
    void Layout();

    const Control* Find(int id) const;
    const Control& Get(int id) const;
    // The control as a widget of type W; another kind is a programming error.
    template <typename W>
    W* As(int id) const {
        if (auto* widget = dynamic_cast<W*>(Get(id).widget)) return widget;
        throw std::logic_error("control " + std::to_string(id) + " is not of the kind asked");
    }
    QButtonGroup* RadioGroupOf(int id) const;

    // Runs a handler: an exception that leaves it becomes a message box, and device
    // notices that come meanwhile wait until the outermost handler has returned.
    void RunHandler(const std::function<void()>& handler);
    void DispatchCommand(int id);
    void DispatchSelectionChange(int id);
    void TriggerCommand(int id);
    bool IsRunningCommand(int id) const;
    // Ends a modal dialog with the result, or hides a modeless one.
    void EndDialog(int result);

    // Changes made by code, not by the user, report no selection change while one lives.
    class QuietChange {
    public:
        explicit QuietChange(Impl& impl) : impl_(impl) { ++impl_.quietChanges_; }
        ~QuietChange() { --impl_.quietChanges_; }
        QuietChange(const QuietChange&) = delete;
        QuietChange& operator=(const QuietChange&) = delete;

    private:
        Impl& impl_;
    };

    std::vector<QAction*> ActionsFor(int commandId) const;
    void AddMenuCommand(QWidget* menu, const MenuItemSpec& item);
    QAction* AddCommandAction(QWidget* menu, int commandId, const QString& text);

    // Device notices: posted from any thread, delivered on the window's own.
    void PostDeviceChange();
    void DeliverDeviceChange();

    // Stops handlers for good: the window is going away.
    void BeginDestruction();

    DialogUnitScale scale;
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    bool modal = false;
    std::map<int, std::function<void()>> commandHandlers;
    std::map<int, std::function<void()>> selectionHandlers;
    std::map<int, std::vector<QAction*>> menuBarActions;
    std::map<int, std::vector<QAction*>> systemMenuActions;
    std::unique_ptr<DeviceChangeSubscription> deviceChanges;

private:
    void ShowError(const QString& text);
    void ReleaseDeferredNotices();
    void ConnectSignals(const ControlSpec& spec, QWidget* widget);

    Dialog& owner_;
    std::map<int, Control> controls_;
    std::map<int, QButtonGroup*> radioGroups_;
    std::vector<int> runningCommands_;
    int handlerDepth_ = 0;
    int deferredNotices_ = 0;
    int quietChanges_ = 0;
    bool destroying_ = false;
};

}  // namespace tiltrix::ui
