#pragma once

#include <QString>

class QWidget;

namespace tiltrix::ui {

// Renders the widget as it would be drawn on screen, without a display, into a PNG file.
// Returns false when the file cannot be written.
bool SaveScreenshot(QWidget& widget, const QString& path);

}  // namespace tiltrix::ui
