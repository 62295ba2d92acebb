#pragma once

#include <QString>

class QWidget;

namespace tiltrix::ui {

// The operations drop-down lists, combos and list boxes share, on a QComboBox or a
// QListWidget. Other widgets are a programming error and throw std::logic_error.
namespace item_lists {

bool IsItemList(const QWidget* widget);
int Count(const QWidget* widget);
QString At(const QWidget* widget, int index);  // empty when out of range
// The new item's index. A sorted list keeps its items in case-insensitive order, the new one
// after its equals.
int Add(QWidget* widget, const QString& text, bool sorted);
// Puts the item at index (the end when index is -1 or past it), whatever the sorting; the
// new item's index.
int Insert(QWidget* widget, int index, const QString& text);
void Clear(QWidget* widget);
int Current(const QWidget* widget);  // -1 when nothing is selected
// Selects index; an index out of range clears the selection and gives -1.
int SetCurrent(QWidget* widget, int index);
// Selects the first item that begins with prefix, ignoring case; -1 and no change when
// none does.
int SelectPrefix(QWidget* widget, const QString& prefix);

}  // namespace item_lists
}  // namespace tiltrix::ui
