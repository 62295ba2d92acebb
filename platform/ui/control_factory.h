#pragma once

#include "platform/ui/dialog_metrics.h"
#include "platform/ui/dialog_spec.h"
#include "platform/ui/static_text.h"

class QWidget;

namespace tiltrix::ui {

// Creates the widget of one table row on the client area, placed and styled as the row
// says. Static texts take their colour from colourSource when they are drawn.
QWidget* CreateControl(const ControlSpec& spec, const DialogUnitScale& scale, QWidget* client,
                       StaticText::ColourSource colourSource);

}  // namespace tiltrix::ui
