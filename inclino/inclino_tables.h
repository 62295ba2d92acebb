/*
 * Declares the builders of the tool's dialog and menu tables.
 */
#pragma once

#include "platform/ui/dialog_spec.h"

namespace tiltrix::inclino {

ui::DialogSpec MainDialogSpec();
ui::MenuSpec MainMenuSpec();
ui::DialogSpec LimitsDialogSpec();

}  // namespace tiltrix::inclino
