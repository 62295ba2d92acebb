#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tiltrix::ui {

// The suite's own pictures, drawn in code.
QPixmap LitLampPicture();    // 12 x 12, bright green with a dark green border
QPixmap UnlitLampPicture();  // 12 x 12, light grey with a grey border
// The suite's logo at the given size in pixels.
QPixmap LogoPicture(int width, int height);
// A tool's icon: the logo mark with the tool's initial.
QIcon ToolIcon(const QString& toolName);

}  // namespace tiltrix::ui
