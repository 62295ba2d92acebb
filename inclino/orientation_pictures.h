#pragma once

#include <QPixmap>

namespace tiltrix::inclino {

// The module's board seen side-on, 93 x 25 pixels: face up has the sensor package on top of
// the board, marked by a green line; face down has it below, marked by a red line.
QPixmap FaceUpPicture();
QPixmap FaceDownPicture();

}  // namespace tiltrix::inclino
