#pragma once

#include "platform/ui/dialog.h"

namespace tiltrix::analyser {

// Runs the main window modally; the program ends with it.
class CAnalyserApp {
public:
    explicit CAnalyserApp(ui::DialogServices& services) : services_(services) {}

    // Returns false: no message loop follows the dialog.
    bool InitInstance();

private:
    ui::DialogServices& services_;
};

}  // namespace tiltrix::analyser
