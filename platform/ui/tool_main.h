#pragma once

#include <QString>
#include <functional>

#include "platform/ui/dialog.h"

namespace tiltrix::ui {

// What every tool's main() does: Qt, the real services (the system's HID interfaces with
// any virtual modules, the window clock, Qt's prompts and timers), then the tool's
// application object. A false from it ends the program, as the dialog's end does.
int RunTool(int argc, char* argv[], const QString& desktopId,
            const std::function<bool(DialogServices&)>& initInstance);

}  // namespace tiltrix::ui
