#include "platform/ui/tool_main.h"

#include <QApplication>

#include "platform/hid/system_hid_host.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_timer_service.h"
#include "platform/ui/ui_clock.h"

namespace tiltrix::ui {

int RunTool(int argc, char* argv[], const QString& desktopId,
            const std::function<bool(DialogServices&)>& initInstance) {
    QApplication application(argc, argv);
    // Lets the desktop match the running window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(desktopId);
    hid::SystemHidHost hidHost;
    UiClock clock;
    QtPrompts prompts;
    QtTimerService timers;
    DialogServices services{hidHost, clock, prompts, timers};
    return initInstance(services) ? application.exec() : 0;
}

}  // namespace tiltrix::ui
