#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace tiltrix::ui {

// number * numerator / denominator rounded to the nearest integer, halves away from zero:
// the rounding dialog units have always had.
int MulDiv(int number, int numerator, int denominator);

// The font a dialog table names. Faces missing here, and the other platform's generic
// dialog faces, become the desktop's sans-serif UI font at the table's point size.
QFont DialogFont(const QString& face, int pointSize);

// Dialog units of one font: a horizontal unit is a quarter of the average character width,
// a vertical unit an eighth of the character height.
struct DialogUnitScale {
    int baseX = 0;  // average character width in pixels
    int baseY = 0;  // character height in pixels

    static DialogUnitScale ForFont(const QFont& font);
    int ToPixelsX(int units) const { return MulDiv(units, baseX, 4); }
    int ToPixelsY(int units) const { return MulDiv(units, baseY, 8); }
    QRect ToPixels(int x, int y, int width, int height) const;
};

}  // namespace tiltrix::ui
