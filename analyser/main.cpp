/*
 * Hands RunTool the application id and a callback that builds the app object and runs its
 * InitInstance.
 */
#include "analyser/analyser_app.h"
#include "platform/ui/tool_main.h"

int main(int argc, char* argv[]) {
    return tiltrix::ui::RunTool(argc, argv, QStringLiteral("org.tiltrix.Analyser"),
                                [](tiltrix::ui::DialogServices& services) {
                                    return tiltrix::analyser::CAnalyserApp(services).InitInstance();
                                });
}
