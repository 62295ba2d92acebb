#include "platform/ui/testing/read_text.h"

#include <QAccessible>
#include <QLabel>

namespace tiltrix::ui {

QString ReadText(const QLabel& label) {
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(
        const_cast<QLabel*>(&label));  // Qt asks for a mutable object but only reads it
    return reader == nullptr ? QString() : reader->text(QAccessible::Name);
}

}  // namespace tiltrix::ui
