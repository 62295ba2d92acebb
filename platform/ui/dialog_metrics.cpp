/*
 * Turns dialog units into pixels and picks the font they depend on. ForFont measures a font once,
 * and ToPixels then scales positions and sizes through MulDiv.
 */
#include "platform/ui/dialog_metrics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cstdint>

namespace tiltrix::ui {
namespace {

// Names that tables written for the other platform use for "the system's dialog font".
bool IsGenericDialogFace(const QString& face) {
    static const QStringList kFaces = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif"};
    return kFaces.contains(face.trimmed(), Qt::CaseInsensitive);
}

// The average width is measured over the alphabet, both cases, as dialog units always were.
constexpr char kAverageWidthSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAverageWidthSampleHalf = 26;

}  // namespace

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product is formed in 64 bits so that it cannot overflow. Division drops the fraction, so
    // half the denominator is added first: 5 * 6 / 4 becomes (30 + 2) / 4 = 8, and -5 gives -8.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    return static_cast<int>((negative ? product - half : product + half) / denominator);
}

QFont DialogFont(const QString& face, int pointSize) {
    const bool usable =
        !face.isEmpty() && !IsGenericDialogFace(face) && QFontDatabase::hasFamily(face);
    QFont font = usable ? QFont(face) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!usable) font.setStyleHint(QFont::SansSerif);
    // A point size of zero or less becomes 8.
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

DialogUnitScale DialogUnitScale::ForFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int sampleWidth = metrics.horizontalAdvance(QString::fromLatin1(kAverageWidthSample));
    // The first division gives twice the average width, so adding 1 and halving rounds it: 338 /
    // 26 = 13, then 14 / 2 = 7.
    return {(sampleWidth / kAverageWidthSampleHalf + 1) / 2, metrics.height()};
}

// Position and size are rounded separately, so equal sizes in units stay equal in pixels wherever
// the control lies.
QRect DialogUnitScale::ToPixels(int x, int y, int width, int height) const {
    return {ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height)};
}

}  // namespace tiltrix::ui
