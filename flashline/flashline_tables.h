/*
 * Provides the layouts of both windows and the menu as data.
 */
#pragma once

#include "platform/ui/dialog_spec.h"

namespace tiltrix::flashline {

ui::DialogSpec MainDialogSpec();
ui::MenuSpec MainMenuSpec();
ui::DialogSpec AboutDialogSpec();

}  // namespace tiltrix::flashline
