/*
 * Runs the viewer's dialog inside the callback, whose false makes RunTool return 0 without
 * entering the event loop.
 */
#include "platform/ui/tool_main.h"
#include "probeview/probeview_app.h"

int main(int argc, char* argv[]) {
    return tiltrix::ui::RunTool(
        argc, argv, QStringLiteral("org.tiltrix.Probeview"),
        [](tiltrix::ui::DialogServices& services) {
            return tiltrix::probeview::CProbeviewApp(services).InitInstance();
        });
}
