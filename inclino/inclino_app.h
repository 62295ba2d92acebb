#pragma once

#include "platform/ui/dialog.h"

namespace tiltrix::inclino {

// Runs the main window modally; the program ends with it.
class CInclinoApp {
public:
    explicit CInclinoApp(ui::DialogServices& services) : services_(services) {}

    // Returns false: no message loop follows the dialog.
    bool InitInstance();

private:
    ui::DialogServices& services_;
};

}  // namespace tiltrix::inclino
