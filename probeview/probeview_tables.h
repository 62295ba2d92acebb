/*
 * Gives the dialog's constructor the main window's layout as data.
 */
#pragma once

#include "platform/ui/dialog_spec.h"

namespace tiltrix::probeview {

ui::DialogSpec MainDialogSpec();

}  // namespace tiltrix::probeview
