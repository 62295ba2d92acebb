/*
 * Paints the box in layers: two offset rectangles for the etched frame, then a patch in the window
 * colour, then the title. The patch has to come after the frame, as it cuts the gap in the top
 * line where the title stands.
 */
#include "platform/ui/group_frame.h"

#include <QPainter>

namespace tiltrix::ui {

void GroupFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws one pixel beyond a rectangle's width and height, so the sizes are
    // reduced to keep both outlines inside the widget.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty()) return;

    const int indent = metrics.averageCharWidth();
    const QSize textSize = metrics.size(Qt::TextShowMnemonic, title());
    const QRect textRect(indent, 0, textSize.width() + indent / 2, metrics.height());
    painter.fillRect(textRect.adjusted(-indent / 4, 0, 0, 0), palette().window());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, title());
}

}  // namespace tiltrix::ui
