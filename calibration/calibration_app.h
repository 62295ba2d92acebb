#pragma once

#include "platform/ui/dialog.h"

namespace tiltrix::calibration {

// Runs the main window modally; the program ends with it.
class CCalibrationApp {
public:
    explicit CCalibrationApp(ui::DialogServices& services) : services_(services) {}

    // Returns false: no message loop follows the dialog.
    bool InitInstance();

private:
    ui::DialogServices& services_;
};

}  // namespace tiltrix::calibration
