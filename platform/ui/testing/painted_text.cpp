/*
 * Watches one control and records the text the dialog reports for it at each paint event.
 */
#include "platform/ui/testing/painted_text.h"

#include <QEvent>

#include "platform/ui/dialog.h"

namespace tiltrix::ui {

PaintedText::PaintedText(Dialog& dialog, int id) : dialog_(dialog), id_(id) {
    dialog.Control(id)->installEventFilter(this);
}

bool PaintedText::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::Paint) last = dialog_.Text(id_);
    // False passes the event on, so the control still paints itself.
    return false;
}

}  // namespace tiltrix::ui
