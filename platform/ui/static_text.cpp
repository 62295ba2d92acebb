#include "platform/ui/static_text.h"

#include <QPainter>

namespace tiltrix::ui {

StaticText::StaticText(const QString& text, ColourSource colourSource, QWidget* parent)
    : QLabel(text, parent), colourSource_(std::move(colourSource)) {
    // Status texts carry names that others chose (a holder's process name, a serial): what
    // the label measures and tells a screen reader is the text as it is, never markup.
    setTextFormat(Qt::PlainText);
}

QColor StaticText::DrawnColour() const {
    if (!isEnabled()) return palette().color(QPalette::Disabled, QPalette::WindowText);
    const std::optional<QColor> chosen = colourSource_ ? colourSource_() : std::nullopt;
    return chosen.value_or(palette().color(QPalette::Active, QPalette::WindowText));
}

void StaticText::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(DrawnColour());
    // Long texts wrap at word boundaries and '&' marks a mnemonic, as static texts always
    // did.
    painter.drawText(contentsRect(),
                     static_cast<int>(alignment()) | Qt::TextWordWrap | Qt::TextShowMnemonic,
                     text());
}

}  // namespace tiltrix::ui
