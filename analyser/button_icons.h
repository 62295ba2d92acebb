#pragma once

#include <QPixmap>

namespace tiltrix::analyser {

// The pictures of the three buttons.
QPixmap RecordIcon();  // a red disc
QPixmap StopIcon();    // a black square
QPixmap StartIcon();   // a blue triangle pointing right

}  // namespace tiltrix::analyser
