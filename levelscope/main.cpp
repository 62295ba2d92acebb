/*
 * Starts the tool through RunTool, whose result becomes the exit code.
 */
#include "levelscope/levelscope_app.h"
#include "platform/ui/tool_main.h"

int main(int argc, char* argv[]) {
    return tiltrix::ui::RunTool(
        argc, argv, QStringLiteral("org.tiltrix.Levelscope"),
        [](tiltrix::ui::DialogServices& services) {
            // The app is a temporary, gone as soon as InitInstance has returned.
            return tiltrix::levelscope::CLevelscopeApp(services).InitInstance();
        });
}
