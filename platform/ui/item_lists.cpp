/*
 * Gives combo boxes and list widgets one set of index-based operations. Apart from the plain type
 * test, an operation tries the widget as a combo first and otherwise takes it as a list, which
 * throws for a widget of neither kind. Adding and inserting only choose a position and share one
 * helper for the insertion itself. Nothing is stored here: items and selection live in the widget.
 */
#include "platform/ui/item_lists.h"

#include <QComboBox>
#include <QListWidget>
#include <stdexcept>
#include <type_traits>

namespace tiltrix::ui::item_lists {
namespace {

template <typename Widget>
auto* AsCombo(Widget* widget) {
    // The conditional type carries the widget's constness over to the result, so one template
    // serves both the reading and the changing operations.
    return qobject_cast<std::conditional_t<std::is_const_v<Widget>, const QComboBox, QComboBox>*>(
        widget);
}

template <typename Widget>
auto* AsList(Widget* widget) {
    auto* list =
        qobject_cast<std::conditional_t<std::is_const_v<Widget>, const QListWidget, QListWidget>*>(
            widget);
    if (list == nullptr) {
        throw std::logic_error("the control is not a drop-down list, combo or list box");
    }
    return list;
}

// Steps past the items that sort before text or equal it: with "Alpha", "beta" and "Gamma"
// present, "BETA" gets position 2. The result is only meaningful when the items are already in
// this order.
int SortedPosition(const QWidget* widget, const QString& text) {
    const int count = Count(widget);
    int position = 0;
    while (position < count &&
           QString::compare(At(widget, position), text, Qt::CaseInsensitive) <= 0) {
        ++position;
    }
    return position;
}

void InsertAt(QWidget* widget, int index, const QString& text) {
    if (auto* combo = AsCombo(widget)) {
        // A combo selects its first item by itself; a list without a selection keeps none.
        const bool noSelection = combo->currentIndex() < 0;
        // Read before the insertion, because the automatic selection and the return to -1 both
        // replace the text in an editable combo.
        const QString typed = combo->currentText();
        combo->insertItem(index, text);
        if (noSelection) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable()) combo->setEditText(typed);
        }
        return;
    }
    AsList(widget)->insertItem(index, text);
}

}  // namespace

bool IsItemList(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QListWidget*>(widget) != nullptr;
}

int Count(const QWidget* widget) {
    if (const auto* combo = AsCombo(widget)) return combo->count();
    return AsList(widget)->count();
}

QString At(const QWidget* widget, int index) {
    // For a list this check also guards the item pointer below, since item() gives null for a row
    // that does not exist.
    if (index < 0 || index >= Count(widget)) return {};
    if (const auto* combo = AsCombo(widget)) return combo->itemText(index);
    return AsList(widget)->item(index)->text();
}

int Add(QWidget* widget, const QString& text, bool sorted) {
    const int index = sorted ? SortedPosition(widget, text) : Count(widget);
    InsertAt(widget, index, text);
    return index;
}

int Insert(QWidget* widget, int index, const QString& text) {
    const int count = Count(widget);
    // With three items, -1 and 7 both become 3, the position after the last item.
    const int at = index < 0 || index > count ? count : index;
    InsertAt(widget, at, text);
    return at;
}

void Clear(QWidget* widget) {
    if (auto* combo = AsCombo(widget)) {
        combo->clear();
        if (combo->isEditable()) combo->clearEditText();
        return;
    }
    AsList(widget)->clear();
}

int Current(const QWidget* widget) {
    if (const auto* combo = AsCombo(widget)) return combo->currentIndex();
    const auto* list = AsList(widget);
    // The selection is read instead of the current row, because a list can have a current row
    // while nothing is selected.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

int SetCurrent(QWidget* widget, int index) {
    if (index < 0 || index >= Count(widget)) index = -1;
    if (auto* combo = AsCombo(widget)) {
        combo->setCurrentIndex(index);
    } else {
        auto* list = AsList(widget);
        list->setCurrentRow(index);
        // Current goes by the selection, so clearing the current row is not enough and the
        // selection is emptied as well.
        if (index < 0) list->clearSelection();
    }
    return index;
}

int SelectPrefix(QWidget* widget, const QString& prefix) {
    const int count = Count(widget);
    for (int index = 0; index < count; ++index) {
        if (At(widget, index).startsWith(prefix, Qt::CaseInsensitive)) {
            return SetCurrent(widget, index);
        }
    }
    return -1;
}

}  // namespace tiltrix::ui::item_lists
