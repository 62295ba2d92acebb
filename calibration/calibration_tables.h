/*
 * Declares the builders of both windows' layouts and the main menu.
 */
#pragma once

#include "platform/ui/dialog_spec.h"

namespace tiltrix::calibration {

ui::DialogSpec MainDialogSpec();
ui::MenuSpec MainMenuSpec();
ui::DialogSpec GainDialogSpec();

}  // namespace tiltrix::calibration
