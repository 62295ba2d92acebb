#include <QMenu>
#include <QMenuBar>

#include "platform/ui/dialog_impl.h"

namespace tiltrix::ui {
namespace {

// A menu item's check mark stays as the program set it: choosing the item does not toggle it.
// The set state lives in the action's data; only a checked item is checkable, so an unchecked
// one shows no empty box.
void ShowCheck(QAction* action, bool checked) {
    action->setData(checked);
    if (checked) action->setCheckable(true);
    action->setChecked(checked);
    if (!checked) action->setCheckable(false);
}

}  // namespace

QAction* Dialog::Impl::AddCommandAction(QWidget* menu, int commandId, const QString& text) {
    auto* action = new QAction(text, menu);
    ShowCheck(action, false);
    QObject::connect(action, &QAction::triggered, action, [this, action, commandId] {
        ShowCheck(action, action->data().toBool());
        DispatchCommand(commandId);
    });
    menu->addAction(action);
    return action;
}

void Dialog::Impl::AddMenuCommand(QWidget* menu, const MenuItemSpec& item) {
    if (!item.items.empty() || (item.commandId == 0 && !item.text.isEmpty())) {
        auto* popup = new QMenu(item.text, menu);
        popup->menuAction()->setEnabled(!item.grayed);
        for (const MenuItemSpec& entry : item.items) AddMenuCommand(popup, entry);
        menu->addAction(popup->menuAction());
    } else if (item.commandId == 0) {
        auto* separator = new QAction(menu);
        separator->setSeparator(true);
        menu->addAction(separator);
    } else {
        QAction* action = AddCommandAction(menu, item.commandId, item.text);
        action->setEnabled(!item.grayed);
        ShowCheck(action, item.checked);
        menuBarActions[item.commandId].push_back(action);
    }
}

std::vector<QAction*> Dialog::Impl::ActionsFor(int commandId) const {
    std::vector<QAction*> actions;
    for (const auto* table : {&menuBarActions, &systemMenuActions}) {
        if (const auto found = table->find(commandId); found != table->end()) {
            actions.insert(actions.end(), found->second.begin(), found->second.end());
        }
    }
    return actions;
}

void Dialog::SetMenu(const MenuSpec& menu) {
    delete impl_->menuBar;
    impl_->menuBarActions.clear();
    impl_->menuBar = new QMenuBar(this);
    // Inside the window on every desktop, so the window's size is known.
    impl_->menuBar->setNativeMenuBar(false);
    for (const MenuItemSpec& item : menu) impl_->AddMenuCommand(impl_->menuBar, item);
    impl_->menuBar->show();
    impl_->Layout();
}

void Dialog::EnableMenuItem(int commandId, bool enabled) {
    for (QAction* action : impl_->ActionsFor(commandId)) action->setEnabled(enabled);
}

bool Dialog::IsMenuItemEnabled(int commandId) const {
    const std::vector<QAction*> actions = impl_->ActionsFor(commandId);
    return !actions.empty() && actions.front()->isEnabled();
}

void Dialog::CheckMenuItem(int commandId, bool checked) {
    for (QAction* action : impl_->ActionsFor(commandId)) ShowCheck(action, checked);
}

bool Dialog::IsMenuItemChecked(int commandId) const {
    const std::vector<QAction*> actions = impl_->ActionsFor(commandId);
    return !actions.empty() && actions.front()->isChecked();
}

void Dialog::AddSystemMenuItem(int commandId, const QString& text) {
    // Qt cannot reach the desktop's own window menu; the window's context menu holds these
    // entries instead.
    impl_->client->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (text.isEmpty()) {
        auto* separator = new QAction(impl_->client);
        separator->setSeparator(true);
        impl_->client->addAction(separator);
        return;
    }
    QAction* action = impl_->AddCommandAction(impl_->client, commandId, text);
    impl_->systemMenuActions[commandId].push_back(action);
}

}  // namespace tiltrix::ui
