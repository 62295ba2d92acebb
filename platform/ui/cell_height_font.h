#pragma once

#include <QFont>
#include <QString>

namespace tiltrix::ui {

// The tools' large fonts are given by the height of the character cell (ascent plus
// descent), not by the height of the characters: the largest font of the face whose line
// fits that cell. A pixel size of the same number would be about an eighth too large.
QFont CellHeightFont(const QString& face, int cellHeight, QFont::Weight weight = QFont::Normal);

}  // namespace tiltrix::ui
