#pragma once

#include <QStringList>

class QWidget;

namespace tiltrix::ui {

// The static texts among the window's controls that are wider than their control, each as
// "<text>: <needed> > <width> px". A text laid out for one face's widths and drawn in a
// wider one is cut off; a window test checks its texts with the fonts the scripts install.
QStringList ClippedTexts(const QWidget& window);

}  // namespace tiltrix::ui
