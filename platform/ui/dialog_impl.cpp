#include "platform/ui/dialog_impl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>

#include "platform/ui/control_factory.h"
#include "platform/ui/radio_groups.h"

namespace tiltrix::ui {

void Dialog::Impl::Build() {
    scale = DialogUnitScale::ForFont(owner_.font());
    client = new QWidget(&owner_);
    client->resize(scale.ToPixels(0, 0, owner_.spec_.width, owner_.spec_.height).size());

    std::vector<QWidget*> widgets;
    for (const ControlSpec& spec : owner_.spec_.controls) {
        QWidget* widget = CreateControl(
            spec, scale, client, [this, id = spec.id] { return owner_.ControlTextColor(id); });
        widgets.push_back(widget);
        // The first of equal ids is the one found, as it always was.
        if (spec.id != kStaticId) controls_.try_emplace(spec.id, Control{widget});
        ConnectSignals(spec, widget);
    }
    for (const auto& positions : RadioGroups(owner_.spec_.controls)) {
        auto* group = new QButtonGroup(client);
        for (std::size_t position : positions) {
            group->addButton(static_cast<QAbstractButton*>(widgets[position]));
            radioGroups_.try_emplace(owner_.spec_.controls[position].id, group);
        }
    }
    Layout();
}

void Dialog::Impl::ConnectSignals(const ControlSpec& spec, QWidget* widget) {
    const int id = spec.id;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [this, id] { DispatchCommand(id); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The user's choice, also of the entry already shown: choosing it again is how the
        // user asks for a module to be read again.
        QObject::connect(combo, &QComboBox::activated, combo,
                         [this, id] { DispatchSelectionChange(id); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                         [this, id] { DispatchSelectionChange(id); });
    }
}

void Dialog::Impl::Layout() {
    const QSize clientSize = scale.ToPixels(0, 0, owner_.spec_.width, owner_.spec_.height).size();
    int menuHeight = 0;
    if (menuBar != nullptr) {
        menuHeight = menuBar->heightForWidth(clientSize.width());
        if (menuHeight <= 0) menuHeight = menuBar->sizeHint().height();
        menuBar->setGeometry(0, 0, clientSize.width(), menuHeight);
    }
    client->setGeometry(0, menuHeight, clientSize.width(), clientSize.height());
    // The menu bar adds to the window, so the client area keeps the table's size.
    owner_.setFixedSize(clientSize.width(), clientSize.height() + menuHeight);
}

const Dialog::Impl::Control* Dialog::Impl::Find(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : &found->second;
}

const Dialog::Impl::Control& Dialog::Impl::Get(int id) const {
    if (const Control* control = Find(id)) return *control;
    throw std::logic_error("dialog " + std::to_string(owner_.spec_.resourceId) +
                           " has no control " + std::to_string(id));
}

QButtonGroup* Dialog::Impl::RadioGroupOf(int id) const {
    const auto found = radioGroups_.find(id);
    return found == radioGroups_.end() ? nullptr : found->second;
}

void Dialog::Impl::BeginDestruction() {
    destroying_ = true;
    deviceChanges.reset();
    // Widgets may still signal while they are torn down; they go while this is alive and
    // every handler is shut.
    delete menuBar;
    menuBar = nullptr;
    delete client;
    client = nullptr;
    controls_.clear();
    radioGroups_.clear();
}

}  // namespace tiltrix::ui
