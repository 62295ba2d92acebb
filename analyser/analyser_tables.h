/*
 * Declares the builders of the main window's control table and menu.
 */
#pragma once

#include "platform/ui/dialog_spec.h"

namespace tiltrix::analyser {

ui::DialogSpec MainDialogSpec();
ui::MenuSpec MainMenuSpec();

}  // namespace tiltrix::analyser
