#pragma once

#include <QString>

class QLabel;

namespace tiltrix::ui {

// The text a label gives its reader, as a screen reader hears it: a label that takes its
// text for markup gives "x" for "<b>x", one that shows it plainly gives "<b>x".
QString ReadText(const QLabel& label);

}  // namespace tiltrix::ui
