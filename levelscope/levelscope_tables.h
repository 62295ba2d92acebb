/*
 * Declares the function that builds the main window's layout.
 */
#pragma once

#include "platform/ui/dialog_spec.h"

namespace tiltrix::levelscope {

ui::DialogSpec MainDialogSpec();

}  // namespace tiltrix::levelscope
