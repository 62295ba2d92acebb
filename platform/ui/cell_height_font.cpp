#include "platform/ui/cell_height_font.h"

#include <QFontMetrics>
#include <algorithm>

namespace tiltrix::ui {
namespace {

QFont FontOfPixelSize(const QString& face, int pixelSize, QFont::Weight weight) {
    QFont font(face);
    // Not the sans-serif hint: it would pass over the faces that stand in for a missing face
    // with its widths, and texts laid out for those widths would not fit.
    font.setStyleHint(QFont::AnyStyle);
    font.setWeight(weight);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

}  // namespace

QFont CellHeightFont(const QString& face, int cellHeight, QFont::Weight weight) {
    int pixelSize = cellHeight;
    // Faces differ in how much their cell exceeds the em; a handful of steps always reaches
    // the fit, as the cell grows with the pixel size.
    while (pixelSize > 1 &&
           QFontMetrics(FontOfPixelSize(face, pixelSize, weight)).height() > cellHeight) {
        --pixelSize;
    }
    return FontOfPixelSize(face, pixelSize, weight);
}

}  // namespace tiltrix::ui
