/*
 * Starts the calibration tool: RunTool supplies the dialog services, and its result becomes the
 * process's exit code.
 */
#include "calibration/calibration_app.h"
#include "platform/ui/tool_main.h"

int main(int argc, char* argv[]) {
    return tiltrix::ui::RunTool(
        argc, argv, QStringLiteral("org.tiltrix.Calibration"),
        [](tiltrix::ui::DialogServices& services) {
            return tiltrix::calibration::CCalibrationApp(services).InitInstance();
        });
}
