/*
 * Reads and changes a dialog's controls by id. Control and HasControl answer null or false for an
 * unknown id; the other methods go through Impl::Get, which throws std::logic_error. Where kinds
 * of control differ, casts on the widget choose the property that holds the text, picture or
 * colour, so one call serves labels, buttons, edits and lists alike. Nothing is cached here: the
 * widgets themselves hold the state.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "platform/ui/dialog_impl.h"
#include "platform/ui/item_lists.h"
#include "platform/ui/static_text.h"

namespace tiltrix::ui {

// The widget stays owned by the dialog's client area and dies with it, so callers must not delete
// or outlive it. Controls with kStaticId are never registered and cannot be found here.
QWidget* Dialog::Control(int id) const {
    const Impl::Control* control = impl_->Find(id);
    return control == nullptr ? nullptr : control->widget;
}

bool Dialog::HasControl(int id) const {
    return impl_->Find(id) != nullptr;
}

void Dialog::SetText(int id, const QString& text) {
    QWidget* widget = impl_->Get(id).widget;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // Text that is no number counts as 0, and the spin box then clamps the value to its range:
        // with a range of 1 to 10, "abc" shows 1.
        spin->setValue(text.trimmed().toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        Impl::QuietChange quiet(*impl_);
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // A drop-down list shows only its items: the text selects the item it names.
            combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        }
    } else {
        widget->setWindowTitle(text);
    }
}

// Tests the kinds in the same order as SetText, so each text is read from the property it was
// written to. A list box gives its current item.
QString Dialog::Text(int id) const {
    const QWidget* widget = impl_->Get(id).widget;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (const auto* spin = qobject_cast<const QSpinBox*>(widget)) return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
    if (qobject_cast<const QListWidget*>(widget) != nullptr) {
        return item_lists::At(widget, item_lists::Current(widget));
    }
    return widget->windowTitle();
}

void Dialog::Enable(int id, bool enabled) {
    impl_->Get(id).widget->setEnabled(enabled);
}

bool Dialog::IsEnabled(int id) const {
    return impl_->Get(id).widget->isEnabled();
}

void Dialog::Show(int id, bool visible) {
    impl_->Get(id).widget->setVisible(visible);
}

void Dialog::SetCheck(int id, int state) {
    auto* button = impl_->As<QAbstractButton>(id);
    QButtonGroup* group = impl_->RadioGroupOf(id);
    // An exclusive group keeps its checked button checked; clearing it is done outside the
    // group's rule, as clearing a whole radio group must be possible.
    const bool lift = group != nullptr && state == 0 && group->exclusive();
    if (lift) group->setExclusive(false);
    // setChecked does not emit clicked, the signal that ConnectSignals binds, so no command
    // handler runs for a change made here.
    button->setChecked(state != 0);
    if (lift) group->setExclusive(true);
}

int Dialog::Check(int id) const {
    return impl_->As<QAbstractButton>(id)->isChecked() ? 1 : 0;
}

void Dialog::SetControlFont(int id, const QFont& font) {
    impl_->Get(id).widget->setFont(font);
}

void Dialog::SetPicture(int id, const QPixmap& picture) {
    QWidget* widget = impl_->Get(id).widget;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // A picture button shows the picture alone; its text stays for screen readers.
        button->setAccessibleName(button->text());
        button->setText(QString());
        button->setIcon(QIcon(picture));
        // The size is in device-independent pixels: a 64 by 64 picture with a pixel ratio of 2 is
        // shown at 32 by 32.
        button->setIconSize(picture.deviceIndependentSize().toSize());
        return;
    }
    auto* label = impl_->As<QLabel>(id);
    label->setPixmap(picture);
    // A picture control takes the picture's own size, keeping its top left corner.
    label->resize(picture.deviceIndependentSize().toSize());
}

QPixmap Dialog::Picture(int id) const {
    const QWidget* widget = impl_->Get(id).widget;
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        return button->icon().pixmap(button->iconSize());
    }
    return impl_->As<QLabel>(id)->pixmap();
}

// Apart from StaticText, which reports its own colour, an enabled control gives its active colour
// even while the window is inactive.
QColor Dialog::TextColor(int id) const {
    const QWidget* widget = impl_->Get(id).widget;
    if (const auto* staticText = dynamic_cast<const StaticText*>(widget)) {
        return staticText->DrawnColour();
    }
    return widget->palette().color(widget->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   widget->foregroundRole());
}

void Dialog::Redraw(int id) {
    QWidget* widget = impl_->Get(id).widget;
    // Only schedules a paint for the event loop; several calls before it runs merge into one.
    widget->update();
}

}  // namespace tiltrix::ui
