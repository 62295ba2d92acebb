/*
 * Compares the drawn width of each label's text with the room inside the label and reports those
 * that do not fit.
 */
#include "platform/ui/testing/clipped_texts.h"

#include <QFontMetrics>
#include <QLabel>

namespace tiltrix::ui {
namespace {

// Doubled ampersands are parked as \x01 before the single ones are removed: "R&&D &Log" becomes
// "R&D Log".
QString ShownText(const QLabel& label) {
    QString text = label.text();
    // A mnemonic's ampersand is not drawn; a doubled one is drawn once.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

}  // namespace

QStringList ClippedTexts(const QWidget& window) {
    QStringList clipped;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const QString text = ShownText(*label);
        // Measured as a single line, so a text that would wrap counts at its full length.
        const int needed = QFontMetrics(label->font()).horizontalAdvance(text);
        const int width = label->contentsRect().width();
        if (needed > width) {
            clipped.append(QStringLiteral("%1: %2 > %3 px")
                               .arg(text, QString::number(needed), QString::number(width)));
        }
    }
    return clipped;
}

}  // namespace tiltrix::ui
