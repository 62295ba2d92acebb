/*
 * Offers both window layouts and the menu, built anew at each call.
 */
#pragma once

#include "platform/ui/dialog_spec.h"

namespace tiltrix::regwright {

ui::DialogSpec MainDialogSpec();
ui::MenuSpec MainMenuSpec();
ui::DialogSpec AxisDialogSpec();

}  // namespace tiltrix::regwright
