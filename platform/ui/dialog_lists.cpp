/*
 * Works on controls that hold items, cells or a number. Drop-down lists, combos and list boxes
 * pass through ItemList, which checks the kind before item_lists does the work; tables, progress
 * bars and spin boxes are reached by casts on the widget. Methods that change items or their
 * selection hold a QuietChange, so selection handlers stay silent. Tables need their columns
 * before their rows, as a cell can be written only where a column exists.
 */
#include <QHeaderView>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

#include "platform/ui/dialog_impl.h"
#include "platform/ui/item_lists.h"

namespace tiltrix::ui {
namespace {

QWidget* ItemList(const Dialog& dialog, int id) {
    QWidget* widget = dialog.Control(id);
    if (!item_lists::IsItemList(widget)) {
        throw std::logic_error("no drop-down list, combo or list box has the id " +
                               std::to_string(id));
    }
    return widget;
}

// Takes the first control with the id, the same one Build registers, so the style belongs to the
// widget being filled.
bool IsSorted(const Dialog& dialog, int id) {
    for (const ControlSpec& control : dialog.spec().controls) {
        if (control.id == id) return (control.style & kSorted) != 0;
    }
    return false;
}

}  // namespace

void Dialog::ResetContent(int id) {
    Impl::QuietChange quiet(*impl_);
    item_lists::Clear(ItemList(*this, id));
}

int Dialog::AddString(int id, const QString& text) {
    Impl::QuietChange quiet(*impl_);
    return item_lists::Add(ItemList(*this, id), text, IsSorted(*this, id));
}

// The caller's index is passed on without the sorted flag, which only AddString looks up.
int Dialog::InsertString(int id, int index, const QString& text) {
    Impl::QuietChange quiet(*impl_);
    return item_lists::Insert(ItemList(*this, id), index, text);
}

int Dialog::SetCurSel(int id, int index) {
    Impl::QuietChange quiet(*impl_);
    return item_lists::SetCurrent(ItemList(*this, id), index);
}

int Dialog::CurSel(int id) const {
    return item_lists::Current(ItemList(*this, id));
}

int Dialog::SelectString(int id, const QString& prefix) {
    Impl::QuietChange quiet(*impl_);
    return item_lists::SelectPrefix(ItemList(*this, id), prefix);
}

int Dialog::ItemCount(int id) const {
    return item_lists::Count(ItemList(*this, id));
}

QString Dialog::ItemText(int id, int index) const {
    return item_lists::At(ItemList(*this, id), index);
}

void Dialog::InsertColumn(int id, int column, const QString& header, int widthPixels) {
    auto* table = impl_->As<QTableWidget>(id);
    // An index past the end appends and a negative one goes to the front: with 3 columns, 10
    // becomes 3 and -1 becomes 0.
    column = std::clamp(column, 0, table->columnCount());
    table->insertColumn(column);
    table->setHorizontalHeaderItem(column, new QTableWidgetItem(header));
    table->setColumnWidth(column, widthPixels);
}

int Dialog::InsertRow(int id, int row, const QString& firstCell) {
    auto* table = impl_->As<QTableWidget>(id);
    row = std::clamp(row, 0, table->rowCount());
    table->insertRow(row);
    // In a table without columns this writes nothing, yet the row is still added.
    SetCellText(id, row, 0, firstCell);
    // The clamped row, which may differ from the one asked for; use it for the row's other cells.
    return row;
}

void Dialog::SetCellText(int id, int row, int column, const QString& text) {
    auto* table = impl_->As<QTableWidget>(id);
    if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount()) {
        return;
    }
    if (QTableWidgetItem* item = table->item(row, column)) {
        item->setText(text);
        return;
    }
    // Cells get an item only when first written. Its flags leave out editing, so the user can
    // select the cell but not type in it; the table owns the item.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table->setItem(row, column, item);
}

QString Dialog::CellText(int id, int row, int column) const {
    const QTableWidgetItem* item = impl_->As<QTableWidget>(id)->item(row, column);
    return item == nullptr ? QString() : item->text();
}

int Dialog::RowCount(int id) const {
    return impl_->As<QTableWidget>(id)->rowCount();
}

void Dialog::DeleteAllRows(int id) {
    // Columns and their headers stay.
    impl_->As<QTableWidget>(id)->setRowCount(0);
}

void Dialog::SetRange(int id, int lowest, int highest) {
    // The bounds may come in either order: 100 and 0 give the range 0 to 100.
    const auto [minimum, maximum] = std::minmax(lowest, highest);
    if (auto* bar = dynamic_cast<QProgressBar*>(impl_->Get(id).widget)) {
        bar->setRange(minimum, maximum);
        return;
    }
    impl_->As<QSpinBox>(id)->setRange(minimum, maximum);
}

void Dialog::SetPosition(int id, int position) {
    if (auto* bar = dynamic_cast<QProgressBar*>(impl_->Get(id).widget)) {
        // A progress bar ignores values out of its range; a position there means its end.
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
        return;
    }
    // A spin box clamps the value to its range by itself.
    impl_->As<QSpinBox>(id)->setValue(position);
}

int Dialog::Position(int id) const {
    if (const auto* bar = dynamic_cast<const QProgressBar*>(impl_->Get(id).widget)) {
        return bar->value();
    }
    return impl_->As<QSpinBox>(id)->value();
}

}  // namespace tiltrix::ui
