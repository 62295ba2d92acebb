/*
 * Paints the three button pictures in code, each on a fresh transparent 16 x 16 pixmap, which
 * OnInitDialog then sets on the buttons.
 */
#include "analyser/button_icons.h"

#include <QPainter>
#include <QPolygonF>

namespace tiltrix::analyser {
namespace {

constexpr int kIconSize = 16;

// A new QPixmap holds undefined pixels, so it must be filled before anything is drawn.
QPixmap BlankIcon() {
    QPixmap icon(kIconSize, kIconSize);
    icon.fill(Qt::transparent);
    return icon;
}

}  // namespace

QPixmap RecordIcon() {
    QPixmap icon = BlankIcon();
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return icon;
}

QPixmap StopIcon() {
    QPixmap icon = BlankIcon();
    QPainter painter(&icon);
    // Edges on whole pixels need no antialiasing, unlike the disc and the triangle.
    painter.fillRect(3, 3, 10, 10, Qt::black);
    return icon;
}

QPixmap StartIcon() {
    QPixmap icon = BlankIcon();
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 64, 220));
    painter.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
    return icon;
}

}  // namespace tiltrix::analyser
