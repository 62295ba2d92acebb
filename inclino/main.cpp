/*
 * Starts the tool through RunTool, whose callback runs the main window and then returns
 * InitInstance's false.
 */
#include "inclino/inclino_app.h"
#include "platform/ui/tool_main.h"

int main(int argc, char* argv[]) {
    return tiltrix::ui::RunTool(argc, argv, QStringLiteral("org.tiltrix.Inclino"),
                                [](tiltrix::ui::DialogServices& services) {
                                    return tiltrix::inclino::CInclinoApp(services).InitInstance();
                                });
}
