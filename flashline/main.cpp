/*
 * Passes RunTool a callback that builds the application object on the supplied dialog services and
 * starts it.
 */
#include "flashline/flashline_app.h"
#include "platform/ui/tool_main.h"

int main(int argc, char* argv[]) {
    return tiltrix::ui::RunTool(
        argc, argv, QStringLiteral("org.tiltrix.Flashline"),
        [](tiltrix::ui::DialogServices& services) {
            return tiltrix::flashline::CFlashlineApp(services).InitInstance();
        });
}
