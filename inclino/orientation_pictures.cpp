/*
 * Draws two small side views of a board, with the package above it for face up and below it for
 * face down. Both come from BoardPicture, which mirrors the package and the mark about the board.
 * QPixmap needs the GUI application to exist, so neither function may be called before that.
 */
#include "inclino/orientation_pictures.h"

#include <QColor>
#include <QPainter>

namespace tiltrix::inclino {
namespace {

constexpr int kWidth = 93;
constexpr int kHeight = 25;

// The board across the middle, the package on one side of it and the mark beyond that.
constexpr int kBoardLeft = 6;
constexpr int kBoardWidth = kWidth - 2 * kBoardLeft;
constexpr int kBoardThickness = 5;
constexpr int kPackageWidth = 24;
constexpr int kPackageHeight = 5;
constexpr int kMarkThickness = 2;
constexpr int kMarkGap = 1;

const QColor kBoardColour(34, 110, 60);
const QColor kBoardEdgeColour(18, 70, 36);
const QColor kPackageColour(40, 40, 40);
const QColor kPinColour(180, 180, 180);
const QColor kFaceUpMark(0, 160, 0);
const QColor kFaceDownMark(200, 0, 0);

QPixmap BoardPicture(bool packageOnTop, const QColor& mark) {
    QPixmap picture(kWidth, kHeight);
    // A new pixmap's content is undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);

    const int boardTop = (kHeight - kBoardThickness) / 2;
    painter.setPen(kBoardEdgeColour);
    painter.setBrush(kBoardColour);
    // The outline pen adds one pixel to each dimension, so one is taken off to keep the board 81
    // by 5.
    painter.drawRect(kBoardLeft, boardTop, kBoardWidth - 1, kBoardThickness - 1);

    const int packageLeft = (kWidth - kPackageWidth) / 2;
    const int packageTop = packageOnTop ? boardTop - kPackageHeight : boardTop + kBoardThickness;
    painter.fillRect(packageLeft, packageTop, kPackageWidth, kPackageHeight, kPackageColour);
    // The solder pins where the package meets the board.
    const int pinRow = packageOnTop ? boardTop - 1 : boardTop + kBoardThickness;
    for (int x = packageLeft - 2; x <= packageLeft + kPackageWidth + 1; x += kPackageWidth + 3) {
        painter.fillRect(x, pinRow, 2, 1, kPinColour);
    }

    // With the board at row 10, the package starts at row 5 or 15 and the mark at row 2 or 21,
    // inside the 25 rows either way. A thicker part needs these sums checked again.
    const int markTop = packageOnTop ? packageTop - kMarkGap - kMarkThickness
                                     : packageTop + kPackageHeight + kMarkGap;
    painter.fillRect(packageLeft, markTop, kPackageWidth, kMarkThickness, mark);
    return picture;
}

}  // namespace

QPixmap FaceUpPicture() {
    return BoardPicture(true, kFaceUpMark);
}

QPixmap FaceDownPicture() {
    return BoardPicture(false, kFaceDownMark);
}

}  // namespace tiltrix::inclino
