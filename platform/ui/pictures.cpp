/*
 * Paints the suite's pictures afresh on each call. The lamps are flat bordered squares, while the
 * logo and the tool icons share one drawing of the level mark, which scales with the box it is
 * given, and add their own text to it. All of them are pixmaps, so a QGuiApplication must exist
 * before they are requested.
 */
#include "platform/ui/pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace tiltrix::ui {
namespace {

constexpr int kLampSize = 12;
constexpr int kIconSizes[] = {16, 32, 48};
const QString kLogoWord = QStringLiteral("Tiltrix");

// The suite's colours: a deep teal ink, a pale vial and a yellow-green bubble.
const QColor kInk(20, 84, 104);
const QColor kVial(214, 238, 242);
const QColor kBubble(170, 214, 60);

// Fills the whole square with the border colour and then covers its inside: a 10 x 10 face at (1,
// 1) leaves a border one pixel wide.
QPixmap Lamp(const QColor& face, const QColor& border) {
    QPixmap lamp(kLampSize, kLampSize);
    lamp.fill(border);
    QPainter painter(&lamp);
    painter.fillRect(1, 1, kLampSize - 2, kLampSize - 2, face);
    return lamp;
}

// A spirit level's vial tilted a little, its bubble off the centre marks: the module
// measures tilt.
void DrawLevelMark(QPainter& painter, const QRectF& box, const QColor& outline) {
    // Paired with the restore below, so that the moved origin, rotation, pen and brush do not
    // affect the text the callers draw afterwards.
    painter.save();
    painter.translate(box.center());
    // A negative angle turns anticlockwise, so the right end rises; the bubble lies at positive x,
    // toward that higher end.
    painter.rotate(-15);
    const qreal length = box.width() * 0.9;
    const qreal thickness = box.height() * 0.38;
    // The line scales with the box but never gets thinner than 1: a box 43.2 wide gives 2.16,
    // while one 14.4 wide would give 0.72 and gets 1.
    const qreal line = std::max(1.0, box.width() / 20);
    painter.setPen(QPen(outline, line));
    painter.setBrush(kVial);
    painter.drawRoundedRect(QRectF(-length / 2, -thickness / 2, length, thickness), thickness / 2,
                            thickness / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBubble);
    const qreal bubble = thickness * 0.3;
    painter.drawEllipse(QPointF(length * 0.2, 0), bubble * 1.4, bubble);
    painter.setPen(QPen(outline, line));
    // The marks are drawn after the bubble because the two can overlap. In the 48-pixel icon the
    // bubble spans about 3.6 to 12.0 and the right mark is at about 5.0, so it would be partly
    // hidden.
    for (const qreal x : {-thickness * 0.5, thickness * 0.5}) {
        painter.drawLine(QPointF(x, -thickness / 2), QPointF(x, thickness / 2));
    }
    painter.restore();
}

QPixmap Transparent(int width, int height) {
    // A pixmap without any area is null and cannot be painted on, so each side is at least 1.
    QPixmap picture(std::max(1, width), std::max(1, height));
    picture.fill(Qt::transparent);
    return picture;
}

QPixmap ToolIconPicture(int size, const QString& initial) {
    QPixmap icon = Transparent(size, size);
    QPainter painter(&icon);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qreal corner = size / 6.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawRoundedRect(QRectF(0, 0, size, size), corner, corner);
    // The mark takes the lower 55 % of the tile and the initial is centred in the upper 66 %, so
    // they share a band. The letter is drawn later and lies on top.
    DrawLevelMark(painter, QRectF(size * 0.05, size * 0.45, size * 0.9, size * 0.55), Qt::white);
    QFont font;
    font.setBold(true);
    // Icon sizes 16, 32 and 48 give letters of 11, 22 and 33 pixels.
    font.setPixelSize(std::max(1, size * 11 / 16));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size * 0.66), Qt::AlignCenter, initial);
    return icon;
}

}  // namespace

QPixmap LitLampPicture() {
    return Lamp(QColor(0, 220, 0), QColor(0, 100, 0));
}

QPixmap UnlitLampPicture() {
    return Lamp(QColor(210, 210, 210), QColor(128, 128, 128));
}

QPixmap LogoPicture(int width, int height) {
    QPixmap logo = Transparent(width, height);
    QPainter painter(&logo);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The word needs room beside the mark; a narrow logo is the mark alone.
    const bool withWord = logo.width() >= 2 * logo.height();
    // At 100 x 40 the mark is a 40-pixel square at the left edge and the word gets the 56 pixels
    // from x = 44. At 60 x 40 there is no word, and the same square is centred at x = 10.
    const qreal side = withWord ? logo.height() : std::min(logo.width(), logo.height());
    const QRectF markBox(withWord ? 0 : (logo.width() - side) / 2, (logo.height() - side) / 2, side,
                         side);
    DrawLevelMark(painter, markBox, kInk);
    if (withWord) {
        const QRectF wordBox(side * 1.1, 0, logo.width() - side * 1.1, logo.height());
        QFont font;
        font.setBold(true);
        font.setPixelSize(std::max(1, logo.height() * 3 / 5));
        // Shrink the word until it fits beside the mark, whatever font this machine has.
        while (font.pixelSize() > 1 &&
               QFontMetricsF(font).horizontalAdvance(kLogoWord) > wordBox.width()) {
            font.setPixelSize(font.pixelSize() - 1);
        }
        painter.setFont(font);
        painter.setPen(kInk);
        painter.drawText(wordBox, Qt::AlignLeft | Qt::AlignVCenter, kLogoWord);
    }
    return logo;
}

QIcon ToolIcon(const QString& toolName) {
    // Trimming comes first so that a leading blank is not taken as the initial. A blank name gives
    // an empty initial, and the icon then shows the mark alone.
    const QString initial = toolName.trimmed().left(1).toUpper();
    QIcon icon;
    for (const int size : kIconSizes) icon.addPixmap(ToolIconPicture(size, initial));
    return icon;
}

}  // namespace tiltrix::ui
