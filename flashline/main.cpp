#include <QApplication>

#include "flashline/flashline_app.h"
#include "platform/hid/hidraw_host.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_timer_service.h"
#include "platform/ui/ui_clock.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    tiltrix::hid::HidrawHost hidHost;
    tiltrix::ui::UiClock clock;
    tiltrix::ui::QtPrompts prompts;
    tiltrix::ui::QtTimerService timers;
    tiltrix::ui::DialogServices services{hidHost, clock, prompts, timers};
    tiltrix::flashline::CFlashlineApp app(services);
    return app.InitInstance() ? application.exec() : 0;
}
