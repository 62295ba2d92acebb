/*
 * Starts the tool: RunTool supplies the dialog services, and the callback runs the main window
 * through CRegwrightApp.
 */
#include "platform/ui/tool_main.h"
#include "regwright/regwright_app.h"

int main(int argc, char* argv[]) {
    return tiltrix::ui::RunTool(
        argc, argv, QStringLiteral("org.tiltrix.Regwright"),
        [](tiltrix::ui::DialogServices& services) {
            return tiltrix::regwright::CRegwrightApp(services).InitInstance();
        });
}
